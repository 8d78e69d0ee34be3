#include "app/WebPageOpener.h"

#include "app/WebPageMessage.h"
#include "app/WindowRegistry.h"

#include <QDesktopServices>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

namespace {

WebPageOpener::Browser s_browser;
QPointer<WebPageMessage> s_message;

} // namespace

void WebPageOpener::setBrowser(Browser browser) {
    s_browser = std::move(browser);
}

WebPageMessage* WebPageOpener::message() {
    return s_message;
}

void WebPageOpener::open(const QUrl& page) {
    if (s_browser) {
        if (!s_browser(page)) {
            showMessage(page);
        }
        return;
    }
    // Qt's own opener also starts xdg-open, but cannot tell whether it found
    // a browser. Without xdg-open, Qt looks for a browser itself.
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdgOpen.isEmpty()) {
        if (!QDesktopServices::openUrl(page)) {
            showMessage(page);
        }
        return;
    }
    // Without a parent: a browser that xdg-open runs in the foreground may
    // outlive the application, and is not stopped when it quits.
    auto* process = new QProcess;
    process->setProgram(xdgOpen);
    process->setArguments({page.toString(QUrl::FullyEncoded)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(process, &QProcess::finished, process,
                     [process, page](int exitCode, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || exitCode != 0) {
                             showMessage(page);
                         }
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, page](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart) {
                             showMessage(page);
                             process->deleteLater();
                         }
                     });
    process->start();
}

void WebPageOpener::showMessage(const QUrl& page) {
    // One message, showing the latest page.
    if (s_message == nullptr) {
        s_message = new WebPageMessage;
        s_message->setAttribute(Qt::WA_DeleteOnClose);
    }
    s_message->setPage(page);
    WindowRegistry::bringForward(s_message);
}
