#pragma once

#include <QString>

// The process's own output channels. Start-up prints a few lines to standard
// output (the store recovery) and may end the process; each line is flushed
// at once so that nothing is lost when the process ends right after it.
class ProcessOutput {
public:
    // Writes the text and a line feed to standard output and flushes it.
    static void printLine(const QString& line);

    // Writes the message and a line feed to standard error and ends the
    // process with a non-zero status. Destructors of the running program do
    // not run: start-up ends this way only before any window exists, and the
    // store is left as the failed step left it.
    [[noreturn]] static void fatalError(const QString& message);
};
