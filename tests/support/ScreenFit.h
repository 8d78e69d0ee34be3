// Checks that a window shows all of itself: it fits the screen's free area,
// every control is in the user's reach (inside the window, or inside a scroll
// area whose scroll bars reach it), and no control is squeezed or cut.
//
//     expectFitsTheScreen(window);   // the window and what a user can scroll to
//     expectShowsWhole(window);      // that, and no control squeezed or cut
//     window->resize(boundedToScreen(window, QSize(1000, 700)));
#pragma once

#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QTextEdit>
#include <QWidget>

#include <chrono>

inline QRect availableScreen() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// What a user reads or works: a label with text, a button, a field, a picker,
// a stepper, a list, a text, and a text a widget draws itself (a wrapped
// heading or header line), which a screen reader reads as a text or a
// heading named by what it shows.
inline bool isControl(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        return !label->text().isEmpty();
    }
    if (qobject_cast<const QScrollBar*>(widget) != nullptr) {
        return false;
    }
    if (qobject_cast<const QAbstractButton*>(widget) != nullptr ||
        qobject_cast<const QLineEdit*>(widget) != nullptr ||
        qobject_cast<const QComboBox*>(widget) != nullptr ||
        qobject_cast<const QAbstractSpinBox*>(widget) != nullptr ||
        qobject_cast<const QAbstractItemView*>(widget) != nullptr ||
        qobject_cast<const QPlainTextEdit*>(widget) != nullptr ||
        qobject_cast<const QTextEdit*>(widget) != nullptr) {
        return true;
    }
    const QAccessibleInterface* read =
        QAccessible::queryAccessibleInterface(const_cast<QWidget*>(widget));
    return read != nullptr &&
           (read->role() == QAccessible::StaticText || read->role() == QAccessible::Heading) &&
           !read->text(QAccessible::Name).isEmpty();
}

// The part of a control that is a piece of another one (a picker's list, a
// field's clear button, a stepper's field) goes with it.
inline bool isPartOfControl(const QWidget* widget, const QWidget* window) {
    for (const QWidget* p = widget->parentWidget(); p != nullptr && p != window;
         p = p->parentWidget()) {
        if (qobject_cast<const QComboBox*>(p) != nullptr ||
            qobject_cast<const QAbstractSpinBox*>(p) != nullptr ||
            qobject_cast<const QLineEdit*>(p) != nullptr) {
            return true;
        }
    }
    return false;
}

inline QRect rectIn(const QWidget* widget, const QWidget* ancestor) {
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

// Whether the user can bring all of `widget` into view: it is as high as
// its wrapped text needs, and lies inside its window or inside the content
// of a scroll area whose scroll bars reach every part of that content (and
// the scroll area is itself in reach).
inline bool reachable(const QWidget* widget, const QWidget* window) {
    if (widget->hasHeightForWidth() && widget->height() < widget->heightForWidth(widget->width())) {
        return false; // its last lines are cut
    }
    for (const QWidget* p = widget->parentWidget(); p != nullptr && p != window;
         p = p->parentWidget()) {
        const auto* area = qobject_cast<const QScrollArea*>(p);
        if (area == nullptr || area->widget() == nullptr || !area->widget()->isAncestorOf(widget)) {
            continue;
        }
        const QWidget* content = area->widget();
        if (!content->rect().contains(rectIn(widget, content))) {
            return false;
        }
        const QWidget* viewport = area->viewport();
        const int hiddenWidth = content->width() - viewport->width();
        const int hiddenHeight = content->height() - viewport->height();
        const QScrollBar* across = area->horizontalScrollBar();
        const QScrollBar* down = area->verticalScrollBar();
        const int acrossRange = across->isVisible() ? across->maximum() - across->minimum() : 0;
        const int downRange = down->isVisible() ? down->maximum() - down->minimum() : 0;
        if (hiddenWidth > acrossRange || hiddenHeight > downRange) {
            return false;
        }
        return reachable(area, window);
    }
    return window->rect().contains(rectIn(widget, window));
}

// "QLabel "Starting address" [Starting address] at 12,40 120x20": a control,
// for failure messages.
inline QString describeControl(const QWidget* widget, const QWidget* window) {
    QString name = widget->metaObject()->className();
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        name += QStringLiteral(" \"%1\"").arg(label->text().left(30));
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        name += QStringLiteral(" \"%1\"").arg(button->text());
    }
    if (!widget->accessibleName().isEmpty()) {
        name += QStringLiteral(" [%1]").arg(widget->accessibleName());
    }
    const QRect rect = rectIn(widget, window);
    return name + QStringLiteral(" at %1,%2 %3x%4")
                      .arg(rect.x())
                      .arg(rect.y())
                      .arg(rect.width())
                      .arg(rect.height());
}

// The controls of `window` that the user sees, pieces of other controls left out.
inline QList<QWidget*> visibleControls(QWidget* window) {
    QList<QWidget*> out;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->isVisibleTo(window) && isControl(widget) && !isPartOfControl(widget, window)) {
            out.append(widget);
        }
    }
    return out;
}

// The controls of `window` that the user cannot bring into view.
inline QStringList unreachableControls(QWidget* window) {
    QStringList out;
    for (QWidget* widget : visibleControls(window)) {
        if (!reachable(widget, window)) {
            out.append(describeControl(widget, window));
        }
    }
    return out;
}

// Why a control shows less than all of itself, empty when it shows whole:
// it sticks out of the widget it sits in (a scroll area's content aside,
// which reachable() judges), it is narrower or lower than the least its
// style needs, or a label's one line of text is wider than the label.
inline QString whyCut(const QWidget* widget) {
    const QWidget* parent = widget->parentWidget();
    // A scroll area's content sits in its viewport, wherever it is scrolled to.
    const auto* area =
        parent != nullptr ? qobject_cast<const QScrollArea*>(parent->parentWidget()) : nullptr;
    const bool scrolled = area != nullptr && area->widget() == widget;
    if (parent != nullptr && !scrolled && !parent->rect().contains(widget->geometry())) {
        return QStringLiteral("sticks out of its %1").arg(parent->metaObject()->className());
    }
    const QSize least = widget->minimumSizeHint();
    if (least.isValid() && widget->sizePolicy().horizontalPolicy() != QSizePolicy::Ignored &&
        widget->width() < least.width()) {
        return QStringLiteral("narrower than its least width %1").arg(least.width());
    }
    if (least.isValid() && !widget->hasHeightForWidth() &&
        widget->sizePolicy().verticalPolicy() != QSizePolicy::Ignored &&
        widget->height() < least.height()) {
        return QStringLiteral("lower than its least height %1").arg(least.height());
    }
    const auto* label = qobject_cast<const QLabel*>(widget);
    if (label != nullptr && !label->wordWrap() && label->textFormat() != Qt::RichText &&
        !(label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()))) {
        const int needed = label->fontMetrics().horizontalAdvance(label->text());
        const int room = label->contentsRect().width() - 2 * label->margin();
        if (needed > room) {
            return QStringLiteral("its text needs %1 of its %2 pixels").arg(needed).arg(room);
        }
    }
    return {};
}

// The controls of `window` that show less than all of themselves.
inline QStringList cutControls(QWidget* window) {
    QStringList out;
    for (QWidget* widget : visibleControls(window)) {
        const QString why = whyCut(widget);
        if (!why.isEmpty()) {
            out.append(describeControl(widget, window) + QStringLiteral(": ") + why);
        }
    }
    return out;
}

// `wanted`, made no larger than the window can be on the screen, its frame
// included.
inline QSize boundedToScreen(const QWidget* window, const QSize& wanted) {
    const QSize frame = window->frameGeometry().size() - window->size();
    return wanted.boundedTo(availableScreen().size() - frame);
}

// The window as it stands on the screen: no wider and no taller than the
// screen's free area, and every control in reach.
inline void expectFitsTheScreen(QWidget* window) {
    const QRect screen = availableScreen();
    const QRect frame = window->frameGeometry();
    EXPECT_LE(frame.width(), screen.width()) << "a window wider than the screen";
    EXPECT_LE(frame.height(), screen.height()) << "a window taller than the screen";
    EXPECT_LE(window->minimumSizeHint().width(), screen.width());
    EXPECT_LE(window->minimumWidth(), screen.width());
    // An X server settles a window's size later than the offscreen platform.
    waitUntil([window] { return unreachableControls(window).isEmpty(); }, std::chrono::seconds(3));
    EXPECT_EQ(unreachableControls(window), QStringList());
}

// The window fits the screen, and each control in it shows whole.
inline void expectShowsWhole(QWidget* window) {
    expectFitsTheScreen(window);
    EXPECT_EQ(cutControls(window), QStringList());
}
