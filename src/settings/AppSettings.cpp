/*
 * Builds the settings window as a splitter, with the category list on the left and a scroll area
 * on the right, and swaps the right-hand widget when the selected category changes. List selection
 * signals and setSelectedOption both end in selectionChanged. It records the chosen item text in
 * m_selectedOption and calls showCategory only when that text differs or nothing is shown yet.
 * showCategory deletes the previous form and builds a new GeneralView, SupportView or prompt
 * label, so each switch builds the form again.
 */
#include "settings/AppSettings.h"

#include "settings/GeneralView.h"
#include "settings/SettingsLayout.h"
#include "settings/SupportView.h"
#include "widgets/PlainLabel.h"

#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QSplitter>

AppSettings::AppSettings(DBModelContext& context, FileLogger& logger, QWidget* parent)
    : QMainWindow(parent)
    , m_context(context)
    , m_logger(logger) {
    setWindowTitle(QStringLiteral("Settings"));

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);

    m_list = new QListWidget(splitter);
    m_list->setAccessibleName(QStringLiteral("Categories"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    for (const QString& option : options()) {
        auto* item = new QListWidgetItem(option, m_list);
        item->setFont(SettingsLayout::boldFont());
        // Each row is the bold font's line height plus 10 pixels tall.
        item->setSizeHint(QSize(0, QFontMetrics(item->font()).height() + 10));
    }
    m_list->setSpacing(3);
    m_list->setMinimumWidth(150);

    m_detail = new QScrollArea(splitter);
    m_detail->setFrameShape(QFrame::NoFrame);
    m_detail->setWidgetResizable(true);
    // Not a stop of its own on the way through the form's controls.
    m_detail->setFocusPolicy(Qt::NoFocus);

    splitter->addWidget(m_list);
    splitter->addWidget(m_detail);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    // Starting widths of 170 and 560; the stretch factors give any later growth of the window to
    // the detail side only.
    splitter->setSizes({170, 560});
    setCentralWidget(splitter);

    connect(m_list, &QListWidget::itemSelectionChanged, this, &AppSettings::selectionChanged);
    // Runs after the connect, so General is built at once through the selection signal.
    setSelectedOption(general);
    resize(730, 460);
}

AppSettings::~AppSettings() = default;

void AppSettings::setSelectedOption(const std::optional<QString>& option) {
    // An option that is not in the list, such as "Other", gives indexOf -1 and is handled like no
    // option.
    const int row = option ? static_cast<int>(options().indexOf(*option)) : -1;
    if (row < 0) {
        m_list->clearSelection();
        m_list->setCurrentItem(nullptr);
    } else {
        m_list->setCurrentRow(row);
    }
    // Also called directly, because no signal arrives when the row was already current or the
    // selection was already empty; when a signal did arrive, the equality check in
    // selectionChanged drops this second call.
    selectionChanged();
}

void AppSettings::selectionChanged() {
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    std::optional<QString> option;
    if (!selected.isEmpty()) {
        option = selected.first()->text();
    }
    // The null check makes the first call build a view even when the option equals the empty
    // starting value.
    if (option == m_selectedOption && m_categoryView != nullptr) {
        return;
    }
    m_selectedOption = option;
    showCategory();
}

void AppSettings::showCategory() {
    if (m_categoryView != nullptr) {
        // takeWidget hands the old form back from the scroll area, and it is deleted here.
        delete m_detail->takeWidget();
        m_categoryView = nullptr;
    }
    if (m_selectedOption == general) {
        m_categoryView = new GeneralView(m_context, m_logger);
    } else if (m_selectedOption == support) {
        m_categoryView = new SupportView(m_context, m_logger);
    } else {
        auto* prompt =
            PlainLabel::create(QStringLiteral("Select a catagory from the list on the left"));
        prompt->setAlignment(Qt::AlignCenter);
        prompt->setWordWrap(true);
        m_categoryView = prompt;
    }
    m_detail->setWidget(m_categoryView);
    // Shown now rather than from the event loop, so no frame shows an empty side.
    m_categoryView->show();
}
