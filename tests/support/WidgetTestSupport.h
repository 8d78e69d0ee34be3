// Helpers for tests of windows and widgets (header only: the shared test
// library links no Widgets).
//
//     saveScreenshot(window, "results-coils");   // <build>/screenshots/results-coils.png
//     EXPECT_TRUE(waitUntil([&] { return label->text() == "Refresh"; }));
//     auto* button = findByAccessibleName<QPushButton>(window, "Open");
//     typeKey(Qt::Key_Up, Qt::AltModifier);          // into whatever has the keyboard
//     EXPECT_GT(pixelsNear(window->grab().toImage(), rect, Qt::red), 10);  // drawn red there
#pragma once

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTextDocument>
#include <QWidget>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <ostream>

// Readable QStrings in test failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* out) {
    *out << '{';
    for (const QString& text : list) {
        *out << ' ';
        PrintTo(text, out);
    }
    *out << " }";
}

// Grabs the widget as drawn and writes it to <build>/screenshots/<name>.png;
// returns the file's path (empty when it could not be written).
inline QString saveScreenshot(QWidget* widget, const QString& name) {
    const QString folder = QStringLiteral(MQ_TEST_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    return widget->grab().save(path) ? path : QString();
}

// How many pixels of `image` (a grab) inside `area` (in the grabbed widget's
// coordinates) lie within `tolerance` of `colour` in red, green and blue.
inline int pixelsNear(const QImage& image, const QRect& area, const QColor& colour,
                      int tolerance = 24) {
    const qreal ratio = image.devicePixelRatio();
    const QRect pixels =
        QRect((QRectF(area).topLeft() * ratio).toPoint(), (QSizeF(area.size()) * ratio).toSize()) &
        image.rect();
    int count = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) <= tolerance &&
                std::abs(pixel.green() - colour.green()) <= tolerance &&
                std::abs(pixel.blue() - colour.blue()) <= tolerance) {
                ++count;
            }
        }
    }
    return count;
}

// Runs the event loop (deferred deletes included) until `done` holds or the
// limit has passed; the final value of `done`. Limits are generous: CI
// machines are slow and loaded.
inline bool waitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    return QTest::qWaitFor(done, static_cast<int>(limit.count()));
}

// Lets the event loop run for a while, for checks that something does NOT happen.
inline void runEventsFor(std::chrono::milliseconds duration) {
    QTest::qWait(static_cast<int>(duration.count()));
}

// The name a screen reader hears for the widget (a button's text unless an
// accessible name was set).
inline QString accessibleNameOf(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible != nullptr ? accessible->text(QAccessible::Name) : QString();
}

// Every node under `node` in the tree a screen reader walks, in reading
// order (depth first).
inline void collectAccessibleNodes(QAccessibleInterface* node, QList<QAccessibleInterface*>& out) {
    for (int i = 0; node != nullptr && i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        if (child != nullptr) {
            out.append(child);
            collectAccessibleNodes(child, out);
        }
    }
}
inline QList<QAccessibleInterface*> accessibleDescendants(QWidget* root) {
    QList<QAccessibleInterface*> nodes;
    collectAccessibleNodes(QAccessible::queryAccessibleInterface(root), nodes);
    return nodes;
}

// The names of the shown nodes under `root` that a screen reader announces
// with `role`, in reading order.
inline QStringList shownAccessibleNames(QWidget* root, QAccessible::Role role) {
    QStringList names;
    for (QAccessibleInterface* node : accessibleDescendants(root)) {
        if (node->role() == role && !node->state().invisible) {
            names << node->text(QAccessible::Name);
        }
    }
    return names;
}

// The first descendant of `root` of type T with that accessible name, as a
// screen reader would find it.
template <class T> T* findByAccessibleName(QWidget* root, const QString& name) {
    const auto candidates = root->findChildren<T*>();
    for (T* candidate : candidates) {
        if (accessibleNameOf(candidate) == name) {
            return candidate;
        }
    }
    return nullptr;
}

// The tooltip on the screen as a user reads it (markup as what it draws), or
// an empty text when none shows.
inline QLabel* shownToolTipLabel() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->inherits("QTipLabel") && top->isVisible()) {
            return qobject_cast<QLabel*>(top);
        }
    }
    return nullptr;
}
inline QString shownToolTip() {
    const QLabel* tip = shownToolTipLabel();
    if (tip == nullptr) {
        return {};
    }
    if (tip->textFormat() == Qt::PlainText ||
        (tip->textFormat() == Qt::AutoText && !Qt::mightBeRichText(tip->text()))) {
        return tip->text();
    }
    QTextDocument shown;
    shown.setHtml(tip->text());
    return shown.toPlainText();
}

// Where a key typed now goes: the open menu, else the widget with the
// keyboard focus, else the active window.
inline QWidget* keyTarget() {
    if (QWidget* popup = QApplication::activePopupWidget()) {
        return popup;
    }
    if (QWidget* focus = QApplication::focusWidget()) {
        return focus;
    }
    return QApplication::activeWindow();
}

// Presses and releases a key (with its modifiers) as the user does, into
// whatever has the keyboard; false when nothing has it.
inline bool typeKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = keyTarget();
    if (target == nullptr) {
        return false;
    }
    QTest::keyClick(target, key, modifiers);
    return true;
}
