#pragma once

#include <QString>

// Plain words for why a file or folder could not be used, so that a message
// says what happened ("… may not be written") instead of a generic failure.
class FileProblem {
public:
    // The system's text for an errno value ("Permission denied").
    static QString systemText(int errnum);

    // Why new files cannot be made in this folder, or an empty text when
    // nothing is seen to stop it: the folder, or the nearest part of its path
    // that exists, is not a folder or may not be written.
    static QString folderProblem(const QString& folder);
    // "Cannot create the folder <folder>", with folderProblem() when it names
    // a cause.
    static QString cannotCreateFolder(const QString& folder);

    // "Too many open files" (or the system-wide variant) when this process
    // cannot open a single file right now, else an empty text: what lies
    // behind a plug-in that would not load or a file that would not open.
    static QString descriptorProblem();
};
