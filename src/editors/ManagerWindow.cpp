#include "editors/ManagerWindow.h"

#include "editors/DetailColumn.h"
#include "editors/RecordSidebar.h"
#include "fields/FocusOutCommitFilter.h"
#include "model/DBModelContext.h"
#include "model/DBQueryModel.h"

#include <QListView>
#include <QSplitter>

namespace {
// The detail column takes what the widest form (a Request writing 123
// registers) needs at the default size.
constexpr int sidebarWidth = 180;
constexpr int detailWidth = 600;
constexpr int windowHeight = 460;
} // namespace

ManagerWindow::ManagerWindow(DBModelContext& context, const Texts& texts,
                             std::unique_ptr<DBQueryModel> records, QWidget* parent)
    : QMainWindow(parent)
    , m_context(context) {
    setWindowTitle(texts.navigationTitle);
    setAccessibleName(texts.sceneTitle);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setChildrenCollapsible(false);
    m_sidebar = new RecordSidebar(texts.heading, std::move(records), m_splitter);
    m_sidebar->setMinimumWidth(160);
    m_detail = new DetailColumn(texts.hint, m_splitter);
    m_detail->setMinimumWidth(300);
    m_splitter->addWidget(m_sidebar);
    m_splitter->addWidget(m_detail);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({sidebarWidth, detailWidth});
    // Small enough for a small screen, large enough that a form stays usable.
    m_splitter->setMinimumSize(600, 340);
    setCentralWidget(m_splitter);
    resize(sidebarWidth + detailWidth, windowHeight);

    connect(m_sidebar, &RecordSidebar::selectionChanged, this, [this](DBEntity* record) {
        showSelection();
        emit selectionChanged(record);
    });
    // Also when the list could not follow (a failed refresh keeps its rows).
    connect(&context, &DBModelContext::objectDeleted, this, [this](DBEntity* object) {
        if (object == selection()) {
            m_sidebar->select(nullptr);
        }
    });
}

DBEntity* ManagerWindow::selection() const {
    return m_sidebar->selection();
}

void ManagerWindow::select(DBEntity* record) {
    m_sidebar->select(record);
}

QWidget* ManagerWindow::form() const {
    return m_detail->form();
}

bool ManagerWindow::isShowingHint() const {
    return m_detail->isShowingHint();
}

QListView* ManagerWindow::list() const {
    return m_sidebar->list();
}

void ManagerWindow::setFormFactory(FormFactory factory) {
    m_formFactory = std::move(factory);
    showSelection();
}

void ManagerWindow::closeEvent(QCloseEvent* event) {
    leaveForm();
    QMainWindow::closeEvent(event);
}

void ManagerWindow::leaveForm() {
    // A deleted record takes no more edits.
    if (m_formRecord != nullptr && !m_formRecord->isDeleted()) {
        FocusOutCommitFilter::commitPending(m_detail->form());
    }
}

void ManagerWindow::showSelection() {
    leaveForm();
    DBEntity* record = selection();
    m_formRecord = record;
    if (record == nullptr) {
        m_detail->showHint();
        return;
    }
    m_detail->showForm(m_formFactory ? m_formFactory(*record) : nullptr);
    // A new form joins the focus chain wherever Qt puts it.
    keepTabOrder();
}

QList<QWidget*> ManagerWindow::sidebarTabStops() const {
    return {list()};
}

void ManagerWindow::keepTabOrder() {
    // The sidebar's stops go, in order, right before the form's first.
    QWidget* previous = nullptr;
    if (QWidget* form = m_detail->form()) {
        for (QWidget* w = nextInFocusChain(); w != this; w = w->nextInFocusChain()) {
            if (w == form || form->isAncestorOf(w)) {
                previous = w->previousInFocusChain();
                break;
            }
        }
    }
    const QList<QWidget*> stops = sidebarTabStops();
    for (QWidget* stop : stops) {
        if (previous != nullptr && previous != stop) {
            QWidget::setTabOrder(previous, stop);
        }
        previous = stop;
    }
}
