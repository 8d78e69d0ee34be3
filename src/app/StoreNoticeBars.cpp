/*
 * Wraps a window's existing central widget in a new frame with a NoticeBar above it. It fills the
 * bar from StoreProblemReporter::messages() and refills it on each change, and it hands each
 * dismissal on the bar back to the reporter as a message kind.
 */
#include "app/StoreNoticeBars.h"

#include "app/StoreProblemReporter.h"
#include "widgets/NoticeBar.h"

#include <QMainWindow>
#include <QVBoxLayout>

namespace {

// Each message kind, cast to int, is the entry's key; the dismissed handler below casts it back,
// so the two casts must stay in step.
void show(NoticeBar* bar, const StoreProblemReporter& reporter) {
    QList<NoticeBar::Entry> entries;
    for (const StoreProblemReporter::Message& message : reporter.messages()) {
        entries.append({static_cast<int>(message.kind), message.text, message.dismissible});
    }
    bar->setEntries(entries);
}

} // namespace

void StoreNoticeBars::install(QMainWindow* window, StoreProblemReporter& reporter) {
    QWidget* content = window->takeCentralWidget();
    auto* frame = new QWidget(window);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new NoticeBar(frame);
    // The band keeps the window's margins around it; the content fills the rest.
    auto* barMargins = new QVBoxLayout;
    barMargins->setContentsMargins(8, 8, 8, 0);
    barMargins->addWidget(bar);
    layout->addLayout(barMargins);
    // A window without a central widget gets a frame holding only the bar.
    if (content != nullptr) {
        layout->addWidget(content, 1);
    }
    window->setCentralWidget(frame);
    show(bar, reporter);
    QObject::connect(&reporter, &StoreProblemReporter::messagesChanged, bar,
                     [bar, &reporter] { show(bar, reporter); });
    QObject::connect(bar, &NoticeBar::dismissed, &reporter, [&reporter](int key) {
        reporter.dismiss(static_cast<StoreProblemReporter::Message::Kind>(key));
    });
}
