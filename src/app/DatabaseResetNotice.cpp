#include "app/DatabaseResetNotice.h"

#include "app/FixedWidthSizer.h"
#include "app/InfoLayout.h"
#include "widgets/PlainLabel.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int margin = 24;
constexpr int rowSpacing = 20;

} // namespace

DatabaseResetNotice::DatabaseResetNotice(QWidget* parent)
    : QDialog(parent) {
    QVBoxLayout* rows = InfoLayout::column(this, QStringLiteral("Database Recreated"), margin);
    rows->setSpacing(rowSpacing);

    rows->addWidget(PlainLabel::wrapped(QStringLiteral("Database Recreated"), this,
                                        TextStyle::title2, PlainLabel::Emphasis::bold));

    m_message = PlainLabel::wrapped(message, this);
    rows->addWidget(m_message);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &DatabaseResetNotice::dismiss);
    InfoLayout::addButtonRow(rows)->addWidget(m_ok);

    FixedWidthSizer::apply(this, fixedWidth);
}

void DatabaseResetNotice::dismiss() {
    close();
}
