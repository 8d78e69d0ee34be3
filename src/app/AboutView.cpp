#include "app/AboutView.h"

#include "app/FixedWidthSizer.h"
#include "app/LogoLabel.h"
#include "widgets/TextStyles.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int logoSize = 100;
constexpr int margin = 20;

QLabel* centredRow(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

void makeBold(QLabel* label) {
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
}

} // namespace

AboutView::AboutView(const AppVersionProvider& version, QWidget* parent)
    : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("About"));

    auto* content = new QWidget(this);
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(margin, margin, margin, margin);

    rows->addWidget(new LogoLabel(logoSize, content));

    QLabel* name = centredRow(QStringLiteral("Modbus Quillon"), content);
    TextStyles::apply(name, TextStyle::largeTitle);
    rows->addWidget(name);

    m_version = centredRow(versionLine(version), content);
    TextStyles::apply(m_version, TextStyle::headline);
    rows->addWidget(m_version);

    rows->addSpacing(10);
    QLabel* rights = centredRow(rightsNotice, content);
    makeBold(rights);
    rows->addWidget(rights);
    QLabel* reserved = centredRow(QStringLiteral("All rights reserved."), content);
    makeBold(reserved);
    rows->addWidget(reserved);

    setCentralWidget(content);
    FixedWidthSizer::apply(content, contentWidth);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

QString AboutView::versionLine(const AppVersionProvider& version) {
    return QStringLiteral("Version: ") + version.shortVersion().value_or(QString()) +
           QStringLiteral(", Build: ") + version.build().value_or(QString());
}
