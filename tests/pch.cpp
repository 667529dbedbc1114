// Holds the test programs' precompiled Qt headers.
