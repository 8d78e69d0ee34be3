/*
 * Shows the notice that start-up recreated the database, and names the kept old store when there
 * is one. The kept path appears in a selectable wrapping text, so it can be copied. OK is the
 * default button and closes the dialog, and the dialog is held to fixedWidth.
 */
#include "app/DatabaseResetNotice.h"

#include "app/FixedWidthSizer.h"
#include "app/InfoLayout.h"
#include "widgets/DisplayText.h"
#include "widgets/PlainLabel.h"
#include "widgets/WrappingText.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int margin = 24;
constexpr int rowSpacing = 20;

} // namespace

QString DatabaseResetNotice::keptText(const QString& keptStore) {
    // Puts the kept store's display text between curly quotes.
    return QStringLiteral("The old database was kept as \u201C%1\u201D.").arg(keptStore);
}

DatabaseResetNotice::DatabaseResetNotice(const QString& keptStore, QWidget* parent)
    : QDialog(parent) {
    QVBoxLayout* rows = InfoLayout::column(this, QStringLiteral("Database Recreated"), margin);
    rows->setSpacing(rowSpacing);

    rows->addWidget(PlainLabel::wrapped(QStringLiteral("Database Recreated"), this,
                                        TextStyle::title2, PlainLabel::Emphasis::bold));

    m_message = PlainLabel::wrapped(message, this);
    rows->addWidget(m_message);

    // With an empty keptStore, no kept-database row is added.
    if (!keptStore.isEmpty()) {
        // A path breaks anywhere, and can be selected and copied.
        m_kept = new WrappingText(this);
        m_kept->setText(keptText(DisplayText::of(keptStore)));
        m_kept->setSelectable(true);
        m_kept->setAccessibleName(QStringLiteral("Kept database"));
        rows->addWidget(m_kept);
    }

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    // OK closes the dialog.
    connect(m_ok, &QPushButton::clicked, this, &DatabaseResetNotice::dismiss);
    InfoLayout::addButtonRow(rows)->addWidget(m_ok);

    FixedWidthSizer::apply(this, fixedWidth);
}

void DatabaseResetNotice::dismiss() {
    close();
}
