/*
 * Builds the layout pieces the settings forms share: a margin-free vertical stack, bold headings,
 * and FormSection boxes that an extra layout insets by `inset` pixels on both sides.
 */
#include "settings/SettingsLayout.h"

#include "widgets/FormSection.h"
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
    QLabel* heading = FormSection::heading(text, boldFont());
    // Only the top and leading margins are set; the group below brings its own side inset.
    heading->setContentsMargins(inset, inset, 0, 0);
    stack->addWidget(heading);
    return heading;
}

QVBoxLayout* SettingsLayout::addGroup(QVBoxLayout* stack) {
    const auto [group, rows] = FormSection::box();
    // Keeps a group's rows at its top when the box is taller than its content.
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
