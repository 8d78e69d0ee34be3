#include "app/AboutView.h"

#include "app/FixedWidthSizer.h"
#include "app/LogoLabel.h"
#include "app/WrappedLabel.h"
#include "widgets/TextStyles.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int logoSize = 100;
constexpr int margin = 20;

WrappedLabel* centredRow(const QString& text, QWidget* parent) {
    auto* label = new WrappedLabel(text, parent);
    label->setAlignment(Qt::AlignHCenter);
    return label;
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
    rows->addWidget(centredRow(rightsNotice, content)->bold());
    rows->addWidget(centredRow(QStringLiteral("All rights reserved."), content)->bold());

    setCentralWidget(content);
    FixedWidthSizer::apply(content, contentWidth);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

QString AboutView::versionLine(const AppVersionProvider& version) {
    return QStringLiteral("Version: ") + version.shortVersion().value_or(QString()) +
           QStringLiteral(", Build: ") + version.build().value_or(QString());
}
