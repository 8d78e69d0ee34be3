/*
 * Builds a fixed-width dialog with a logo beside a headline, a detail line and a selectable page
 * address, over a row holding a page button and a close button, and starts it in the checking
 * state. showChecking() and showResult() move it between states by rewriting the texts and showing
 * or hiding the page widgets. The page button opens the stored page and then closes the dialog.
 */
#include "app/UpdateCheckWindow.h"

#include "app/FixedWidthSizer.h"
#include "app/InfoLayout.h"
#include "app/LogoLabel.h"
#include "app/WebPageOpener.h"
#include "widgets/PlainLabel.h"
#include "widgets/TextStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int logoSize = 64;
constexpr int margin = 20;

} // namespace

UpdateCheckWindow::UpdateCheckWindow(QString currentVersion, QWidget* parent)
    : QDialog(parent)
    , m_currentVersion(std::move(currentVersion)) {
    QVBoxLayout* rows = InfoLayout::column(this, QStringLiteral("Software Update"), margin);
    rows->setSpacing(16);

    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    auto* logo = new LogoLabel(logoSize, this);
    top->addWidget(logo, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    m_headline = PlainLabel::wrapped({}, this, TextStyle::headline);
    texts->addWidget(m_headline);
    m_detail = PlainLabel::wrapped({}, this);
    m_detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texts->addWidget(m_detail);
    m_pageText = PlainLabel::wrapped({}, this);
    m_pageText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    TextStyles::makeSecondary(m_pageText);
    texts->addWidget(m_pageText);
    texts->addStretch();
    top->addLayout(texts, 1);
    rows->addLayout(top);

    QHBoxLayout* buttons = InfoLayout::addButtonRow(rows);
    m_pageButton = new QPushButton(QStringLiteral("Open Download Page"), this);
    connect(m_pageButton, &QPushButton::clicked, this, [this] {
        // The page was checked to be an http or https address.
        WebPageOpener::open(m_page);
        close();
    });
    buttons->addWidget(m_pageButton);
    m_close = new QPushButton(this);
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
    buttons->addWidget(m_close);

    FixedWidthSizer::apply(this, fixedWidth);
    showChecking();
}

void UpdateCheckWindow::present(const QString& headline, const QString& detail) {
    m_headline->setText(headline);
    m_detail->setText(detail);
    // An empty detail hides its label, so no blank line is left under the headline.
    m_detail->setVisible(!detail.isEmpty());
}

void UpdateCheckWindow::showChecking() {
    // Clearing the page leaves nothing from an earlier result for the page button, which is hidden
    // here.
    m_page = QUrl();
    present(QStringLiteral("Checking for updates\u2026"),
            QStringLiteral("Looking for a newer version of Modbus Quillon."));
    m_pageText->hide();
    m_pageButton->hide();
    // While the check runs the only button reads Cancel; showResult() renames it OK.
    m_close->setText(QStringLiteral("Cancel"));
    m_close->setDefault(true);
}

void UpdateCheckWindow::showResult(const UpdateCheckResult& result) {
    m_close->setText(QStringLiteral("OK"));
    switch (result.outcome) {
    // This case returns early, so the page label and button stay shown and the page button, not
    // OK, becomes the default.
    case UpdateCheckResult::Outcome::updateAvailable:
        m_page = result.page;
        present(QStringLiteral("A new version of Modbus Quillon is available."),
                QStringLiteral("Version %1 is available. You have version %2.")
                    .arg(result.latestVersion, m_currentVersion));
        // The address is shown as text beside the button, so it can be read and selected before it
        // is opened.
        m_pageText->setText(m_page.toString());
        m_pageText->show();
        m_pageButton->show();
        m_pageButton->setDefault(true);
        return;
    case UpdateCheckResult::Outcome::upToDate:
        present(QStringLiteral("Modbus Quillon is up to date."),
                QStringLiteral("You have version %1. The newest version available is %2.")
                    .arg(m_currentVersion, result.latestVersion));
        break;
    case UpdateCheckResult::Outcome::failed:
        present(QStringLiteral("The update check failed."), result.reason);
        break;
    }
    // Up-to-date and failed results both end here, hiding whatever an earlier result showed and
    // making OK the default.
    m_pageText->hide();
    m_pageButton->hide();
    m_close->setDefault(true);
}

QString UpdateCheckWindow::headline() const {
    return m_headline->text();
}

QString UpdateCheckWindow::detail() const {
    return m_detail->text();
}
