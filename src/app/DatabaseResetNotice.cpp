#include "app/DatabaseResetNotice.h"

#include "app/FixedWidthSizer.h"
#include "app/WrappedLabel.h"
#include "widgets/TextStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int margin = 24;
constexpr int rowSpacing = 20;

} // namespace

DatabaseResetNotice::DatabaseResetNotice(QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Database Recreated"));

    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(margin, margin, margin, margin);
    rows->setSpacing(rowSpacing);

    auto* title = new WrappedLabel(QStringLiteral("Database Recreated"), this);
    TextStyles::apply(title, TextStyle::title2);
    rows->addWidget(title->bold());

    m_message = new WrappedLabel(message, this);
    rows->addWidget(m_message);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &DatabaseResetNotice::dismiss);
    buttons->addWidget(m_ok);
    rows->addLayout(buttons);

    FixedWidthSizer::apply(this, fixedWidth);
}

void DatabaseResetNotice::dismiss() {
    close();
}
