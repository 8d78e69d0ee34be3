#include "app/ProcessOutput.h"

#include <cstdio>
#include <cstdlib>

namespace {

void writeLine(std::FILE* stream, const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

void ProcessOutput::printLine(const QString& line) {
    writeLine(stdout, line);
}

void ProcessOutput::fatalError(const QString& message) {
    std::fflush(stdout);
    writeLine(stderr, message);
    // _Exit: the Qt application object and the windows' state are still
    // alive on main's stack; running static destructors under them is unsafe.
    std::_Exit(EXIT_FAILURE);
}
