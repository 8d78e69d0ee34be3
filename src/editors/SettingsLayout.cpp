/*
 * Builds settings forms in one way: a zero-margin vertical stack, bold headings and group boxes,
 * with headings and groups indented by the same inset. Callers add their rows to the layout that
 * addGroup returns.
 */
#include "editors/SettingsLayout.h"

#include "widgets/TextStyles.h"

#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int inset = 10;
} // namespace

QVBoxLayout* SettingsLayout::formStack(QWidget* form) {
    auto* stack = new QVBoxLayout(form);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    return stack;
}

QLabel* SettingsLayout::addHeading(QVBoxLayout* stack, const QString& text) {
    auto* heading = new QLabel(text);
    // Plain text, so a heading is never read as rich text.
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(boldFont());
    // Only the left and top are inset, so the heading lines up with the group boxes below it.
    heading->setContentsMargins(inset, inset, 0, 0);
    stack->addWidget(heading);
    return heading;
}

// Returns the group box's inner layout, not the box itself. The box sits in a padded layout that
// insets it horizontally, and rows stay at the top.
QVBoxLayout* SettingsLayout::addGroup(QVBoxLayout* stack) {
    auto* group = new QGroupBox;
    auto* rows = new QVBoxLayout(group);
    rows->setAlignment(Qt::AlignTop);
    auto* padded = new QVBoxLayout;
    padded->setContentsMargins(inset, 0, inset, 0);
    padded->addWidget(group);
    stack->addLayout(padded);
    return rows;
}

QFont SettingsLayout::boldFont() {
    QFont font = TextStyles::font(TextStyle::body);
    font.setBold(true);
    return font;
}
