#pragma once

#include <QString>
#include <QStringList>

// The folder the station works in: it loads the question sets and plays the
// sounds found there and writes the contestants lists into it.
namespace WorkingFolder {

// "Bzuk" in the user's documents folder, the teacher's own place for the
// station's files when it is started from the desktop's menu.
QString userFolder();

// The sample question sets and sounds that come with the program, in
// share/bzukii beside the program's own folder (bin/ when installed).
QString samplesFolder();

// The file that tells a folder already had its samples.
QString markerName();

struct Outcome
{
    QString folder;       // the working folder now, absolute
    QStringList problems; // Slovak lines for the operator; empty when all went well
};

// Makes folder the working folder; an empty folder keeps the current one as
// it is. A missing folder is created. The first time the station works in a
// folder, it gets a copy of every question set and sound of samples; a file
// of the same name already there is kept as it is, never overwritten. Once
// all are in place a marker file says so, and later starts copy nothing, so
// a sample set the teacher deleted does not come back. When the folder
// cannot be created or entered, the working folder stays as it was.
Outcome enter(const QString &folder, const QString &samples);

} // namespace WorkingFolder
