#pragma once

#include <QString>

#include <vector>

struct Figures
{
    double min = 0, median = 0, max = 0;
};

// Min, median and max of values; all zero when there are none.
Figures figures(std::vector<double> values);

// The load averages of the last 1, 5 and 15 minutes, or "unknown" where the
// system does not say.
QString loadAverage();
