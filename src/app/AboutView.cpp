/*
 * Builds the About window's content as one centred column: the logo, the product name, the version
 * line, then two bold rights lines. The window is fixed to contentWidth and closes on Escape. The
 * version label is kept in m_version so that versionLabel() can reach it. versionLine() composes
 * that label's text from the provider's two optional values.
 */
#include "app/AboutView.h"

#include "app/InfoLayout.h"
#include "app/LogoLabel.h"
#include "widgets/PlainLabel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// Wraps the text through PlainLabel, then centres it horizontally. With no style or emphasis
// given, the label keeps PlainLabel's plain look.
QLabel* centredRow(const QString& text, QWidget* parent,
                   std::optional<TextStyle> style = std::nullopt,
                   PlainLabel::Emphasis emphasis = PlainLabel::Emphasis::none) {
    QLabel* label = PlainLabel::wrapped(text, parent, style, emphasis);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

} // namespace

AboutView::AboutView(const AppVersionProvider& version, QWidget* parent)
    : QMainWindow(parent) {
    auto* content = new QWidget(this);
    QVBoxLayout* rows = InfoLayout::column(content, QStringLiteral("About"), InfoLayout::margin);

    rows->addWidget(new LogoLabel(InfoLayout::logoSize, content));

    rows->addWidget(centredRow(QStringLiteral("Modbus Quillon"), content, TextStyle::largeTitle));
    m_version = centredRow(versionLine(version), content, TextStyle::headline);
    rows->addWidget(m_version);

    // Puts 10 px of extra space between the version line and the rights lines.
    rows->addSpacing(10);
    rows->addWidget(centredRow(rightsNotice, content, std::nullopt, PlainLabel::Emphasis::bold));
    rows->addWidget(centredRow(QStringLiteral("All rights reserved."), content, std::nullopt,
                               PlainLabel::Emphasis::bold));

    InfoLayout::setFixedWidthContent(this, content, contentWidth);
    InfoLayout::closeOnEscape(this);
}

QString AboutView::versionLine(const AppVersionProvider& version) {
    // Each missing value becomes an empty string, so a copy with no build shows "Version:
    // <version>, Build: " with nothing after the last label.
    return QStringLiteral("Version: ") + version.shortVersion().value_or(QString()) +
           QStringLiteral(", Build: ") + version.build().value_or(QString());
}
