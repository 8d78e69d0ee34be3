/*
 * Builds the no-browser dialog as one column: a headline, a hint, a labelled read-only address
 * field and a row with OK, then fixes its width. setPage() refills the field and readies it for
 * copying, so the dialog can be reused for a newer page.
 */
#include "app/WebPageMessage.h"

#include "app/FixedWidthSizer.h"
#include "app/InfoLayout.h"
#include "widgets/PlainLabel.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int margin = 24;
constexpr int rowSpacing = 16;

} // namespace

WebPageMessage::WebPageMessage(QWidget* parent)
    : QDialog(parent) {
    QVBoxLayout* rows = InfoLayout::column(this, QStringLiteral("No Web Browser"), margin);
    rows->setSpacing(rowSpacing);
    rows->addWidget(PlainLabel::wrapped(QStringLiteral("No web browser could be opened."), this,
                                        TextStyle::headline));
    rows->addWidget(PlainLabel::wrapped(
        QStringLiteral("To see the page, copy its address into a web browser."), this));

    m_address = new QLineEdit(this);
    // Read-only keeps the address selectable and copyable while the user cannot alter it.
    m_address->setReadOnly(true);
    auto* addressRow = new QFormLayout;
    addressRow->addRow(PlainLabel::forField(QStringLiteral("Address:"), m_address, this),
                       m_address);
    rows->addLayout(addressRow);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    // As the default button, OK is triggered by Return even while the address field has the focus.
    m_ok->setDefault(true);
    // Closing, not accepting: the dialog is modeless, and any deletion on close is left to whoever
    // set that attribute.
    connect(m_ok, &QPushButton::clicked, this, &QDialog::close);
    InfoLayout::addButtonRow(rows)->addWidget(m_ok);

    FixedWidthSizer::apply(this, fixedWidth);
}

void WebPageMessage::setPage(const QUrl& page) {
    m_address->setText(page.toString());
    m_address->setCursorPosition(0);
    m_address->selectAll();
    // Focus is needed so that Ctrl+C acts on the selected address without a click first.
    m_address->setFocus(Qt::OtherFocusReason);
}
