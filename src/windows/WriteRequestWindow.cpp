#include "windows/WriteRequestWindow.h"

#include "model/DBModelContext.h"
#include "model/DBModelMacro.h"
#include "model/DBModelPanel.h"
#include "model/DBModelPanelItem.h"
#include "model/DBModelRequest.h"
#include "model/DBQueryModel.h"
#include "model/DBStoredOrder.h"
#include "widgets/ContentUnavailableView.h"
#include "widgets/DisplayText.h"
#include "widgets/NamedColours.h"
#include "widgets/PlainLabel.h"
#include "widgets/StoreFollower.h"
#include "widgets/TextStyles.h"
#include "widgets/WrappingLabel.h"
#include "windows/FloatWindowButton.h"
#include "windows/HostingWindowFinder.h"
#include "windows/PanelItemExecutions.h"
#include "windows/WindowLevel.h"

#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

using DBSchemaV1::DBModelMacro;
using DBSchemaV1::DBModelPanel;
using DBSchemaV1::DBModelPanelItem;
using DBSchemaV1::DBModelRequest;
using Panel = DBModelPanel::Property;
using Item = DBModelPanelItem::Property;

namespace {

// Buttons keep a ring's width of room around their shape; the gap between
// two shapes is 6.
constexpr int buttonSpacing = 2;
constexpr int sectionSpacing = 12;

// A scroll area that asks for its content's current size, so that a window
// opens showing all its buttons when the screen has room. (QScrollArea keeps
// the size its content had when it was first asked.)
class ContentScrollArea : public QScrollArea {
public:
    QSize sizeHint() const override {
        const int frame = 2 * frameWidth();
        QSize size = widget() != nullptr ? widget()->sizeHint() : QSize();
        size += QSize(frame + verticalScrollBar()->sizeHint().width(), frame);
        if (const QScreen* screen = this->screen()) {
            size.setHeight(std::min(size.height(), screen->availableGeometry().height() * 3 / 4));
        }
        return size;
    }
};

} // namespace

WriteRequestWindow::WriteRequestWindow(DBModelContext& context, ExecutionManager& engine,
                                       const QUuid& panelID, QWidget* parent)
    : QMainWindow(parent)
    , m_panelID(panelID)
    , m_panels(DBQueryModel::create<DBModelPanel>(
          context,
          {.predicate = [panelID](const DBModelPanel& panel) { return panel.panelID() == panelID; },
           .sortBy = {},
           .fetchLimit = {}},
          {},
          // Everything the column shows: the name, and each item's place, kind,
          // label and whether its Request or Macro is enabled.
          {Panel::panelID, Panel::name, dbPath(Panel::items, Item::panelItemID),
           dbPath(Panel::items, Item::sequence),
           dbPath(Panel::items, Item::request, DBModelRequest::Property::shortName),
           dbPath(Panel::items, Item::request, DBModelRequest::Property::enabled),
           dbPath(Panel::items, Item::macro, DBModelMacro::Property::shortName),
           dbPath(Panel::items, Item::macro, DBModelMacro::Property::enabled)}))
    , m_executions(new PanelItemExecutions(engine, this)) {
    m_floatButton = FloatWindowButton::addToToolBar(this);
    m_toolBar = qobject_cast<QToolBar*>(m_floatButton->parentWidget());

    auto* column = new QWidget;
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setSpacing(sectionSpacing);
    // A long name wraps, anywhere if need be, within the column's width.
    m_nameLabel = new WrappingLabel(QAccessible::Heading, column);
    m_nameLabel->setAlignment(Qt::AlignHCenter);
    TextStyles::apply(m_nameLabel, TextStyle::headline);
    m_itemsLayout = new QVBoxLayout;
    m_itemsLayout->setSpacing(buttonSpacing);
    columnLayout->addStretch(1);
    columnLayout->addWidget(m_nameLabel);
    columnLayout->addLayout(m_itemsLayout);
    columnLayout->addStretch(1);

    m_panelPage = new ContentScrollArea;
    m_panelPage->setWidget(column);
    m_panelPage->setWidgetResizable(true);
    m_panelPage->setFrameShape(QFrame::NoFrame);
    m_panelPage->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_panelPage->setMinimumWidth(minimumContentWidth);
    // Tab goes from button to button, not through the unnamed area around them.
    m_panelPage->setFocusPolicy(Qt::NoFocus);
    m_notFoundPage = new ContentUnavailableView(
        QStringLiteral("rectangle.slash"), QStringLiteral("Panel Not Found"),
        QStringLiteral("This Panel may have been deleted."));
    // One of the two shows at a time; unlike a stacked widget, the hidden one
    // adds nothing to the window's size.
    m_pages = new QWidget;
    auto* pagesLayout = new QVBoxLayout(m_pages);
    pagesLayout->setContentsMargins(0, 0, 0, 0);
    pagesLayout->addWidget(m_panelPage);
    pagesLayout->addWidget(m_notFoundPage);
    m_notFoundPage->hide();
    setCentralWidget(m_pages);

    // The close handling hangs on the content of both pages, so a window
    // whose panel was deleted still lets go of its executions.
    auto* finder = new HostingWindowFinder(m_pages);
    connect(finder, &HostingWindowFinder::windowKnown, this, &WriteRequestWindow::windowFound);
    connect(finder, &HostingWindowFinder::windowWillClose, this,
            &WriteRequestWindow::windowClosing);
    connect(m_floatButton, &FloatWindowButton::selectedChanged, this, [this](bool floating) {
        if (m_viewWindow != nullptr) {
            WindowLevel::apply(m_viewWindow, floating);
        }
    });
    connect(m_executions, &PanelItemExecutions::stateChanged, this,
            &WriteRequestWindow::showItemState);

    // The panel's query reports every change to what the column shows, also
    // those made in other windows. Edits come in bursts (a whole form, a
    // cascade of deletes): one rebuild per event-loop turn, and never inside
    // the signal of a button that may be removed.
    (new StoreFollower(this, [this] { refresh(); }))->follow(*m_panels);

    refresh();
}

WriteRequestWindow::~WriteRequestWindow() {
    // Also when the window goes without being closed (at quit).
    m_executions->release();
}

QList<DBModelPanelItem*> WriteRequestWindow::sortedItems(const DBModelPanel* panel) {
    if (panel == nullptr) {
        return {};
    }
    return DBStoredOrder::bySequence(panel->items());
}

DBModelPanel* WriteRequestWindow::panel() const {
    auto* panel = m_panels->rowCount() > 0 ? m_panels->objectAt<DBModelPanel>(0) : nullptr;
    return panel != nullptr && !panel->isDeleted() ? panel : nullptr;
}

void WriteRequestWindow::refresh() {
    if (const DBModelPanel* current = panel()) {
        showPanel(*current);
    } else {
        showNotFound();
    }
}

void WriteRequestWindow::showNotFound() {
    setWindowTitle(QStringLiteral("Write Request Panel"));
    m_toolBar->hide();
    m_panelPage->hide();
    m_notFoundPage->show();
    while (!m_itemViews.empty()) {
        removeItemView(m_itemViews.begin()->first);
    }
    m_itemOrder.clear();
}

void WriteRequestWindow::showPanel(const DBModelPanel& panel) {
    setWindowTitle(QStringLiteral("Write Requests"));
    m_toolBar->show();
    m_notFoundPage->hide();
    m_panelPage->show();
    m_nameLabel->setText(DisplayText::of(panel.name()));

    std::vector<QWidget*> order;
    std::map<QUuid, bool> present;
    for (DBModelPanelItem* item : sortedItems(&panel)) {
        const QUuid id = item->panelItemID();
        const ItemView::Kind kind = item->request() != nullptr ? ItemView::Kind::request
                                    : item->macro() != nullptr ? ItemView::Kind::macro
                                                               : ItemView::Kind::invalid;
        if (present.contains(id)) {
            continue; // two items with one identifier: the first one shows
        }
        auto found = m_itemViews.find(id);
        if (found != m_itemViews.end() && found->second.kind != kind) {
            removeItemView(id);
            found = m_itemViews.end();
        }
        if (found == m_itemViews.end()) {
            found = m_itemViews.emplace(id, makeItemView(item, kind)).first;
        }
        found->second.item = item;
        updateItemView(found->second);
        present[id] = true;
        order.push_back(found->second.widget);
    }
    for (auto it = m_itemViews.begin(); it != m_itemViews.end();) {
        const QUuid id = (it++)->first;
        if (!present.contains(id)) {
            removeItemView(id);
        }
    }
    if (order != m_itemOrder) {
        for (QWidget* widget : m_itemOrder) {
            m_itemsLayout->removeWidget(widget);
        }
        for (QWidget* widget : order) {
            m_itemsLayout->addWidget(widget);
        }
        m_itemOrder = std::move(order);
    }
}

WriteRequestWindow::ItemView WriteRequestWindow::makeItemView(DBModelPanelItem* item,
                                                              ItemView::Kind kind) {
    ItemView view;
    view.kind = kind;
    view.item = item;
    if (kind == ItemView::Kind::invalid) {
        auto* label = PlainLabel::create(QStringLiteral("Invalid Panel Item"));
        label->setAlignment(Qt::AlignCenter);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, NamedColours::red());
        label->setPalette(palette);
        view.widget = label;
        return view;
    }
    auto* button = new PanelItemButton;
    QPointer<DBModelPanelItem> guarded(item);
    connect(button, &QAbstractButton::clicked, this,
            [this, guarded] { executePanelItem(guarded); });
    view.widget = button;
    view.button = button;
    return view;
}

void WriteRequestWindow::updateItemView(ItemView& view) {
    if (view.button == nullptr || view.item == nullptr) {
        return;
    }
    const DBModelPanelItem& item = *view.item;
    if (view.kind == ItemView::Kind::request) {
        const DBSchemaV1::DBModelRequest* request = item.request();
        view.button->setLabel(DisplayText::of(request->shortName()));
        view.button->setButtonStyle({NamedColours::blue(), request->enabled()});
    } else {
        const DBSchemaV1::DBModelMacro* macro = item.macro();
        view.button->setLabel(DisplayText::of(macro->shortName()));
        view.button->setButtonStyle({NamedColours::green(), macro->enabled()});
    }
    view.button->setState(m_executions->state(item.panelItemID()).kind);
}

void WriteRequestWindow::removeItemView(const QUuid& panelItemID) {
    const auto found = m_itemViews.find(panelItemID);
    if (found == m_itemViews.end()) {
        return;
    }
    QWidget* widget = found->second.widget;
    m_itemViews.erase(found);
    std::erase(m_itemOrder, widget);
    m_itemsLayout->removeWidget(widget);
    // Later: the removal may come while the button is handling an event.
    widget->hide();
    widget->deleteLater();
}

void WriteRequestWindow::executePanelItem(const QPointer<DBModelPanelItem>& item) {
    if (item != nullptr && !item->isDeleted()) {
        m_executions->execute(*item);
    }
}

void WriteRequestWindow::showItemState(const QUuid& panelItemID) {
    const auto found = m_itemViews.find(panelItemID);
    if (found != m_itemViews.end() && found->second.button != nullptr) {
        found->second.button->setState(m_executions->state(panelItemID).kind);
    }
}

void WriteRequestWindow::windowFound(QWidget* window) {
    if (window == nullptr) {
        return;
    }
    m_viewWindow = window;
    WindowLevel::apply(window, m_floatButton->isSelected());
    if (!m_hasAppliedInitialWindowWidth) {
        m_hasAppliedInitialWindowWidth = true;
        // After the show has settled the window's first size; a window sized
        // before it was shown (restored at the size the user left it) keeps it.
        if (!window->testAttribute(Qt::WA_Resized)) {
            QTimer::singleShot(0, this, [this] { applyInitialWidth(); });
        }
    }
}

void WriteRequestWindow::applyInitialWidth() {
    if (m_viewWindow == nullptr) {
        return;
    }
    // The height stays, unless wrapped labels need more at the new width
    // than the first size gave them (within the screen).
    int height = m_viewWindow->height();
    if (!m_panelPage->isHidden()) {
        const int chrome = height - m_panelPage->viewport()->height();
        const int content = m_panelPage->widget()->heightForWidth(
            initialContentWidth - (m_viewWindow->width() - m_panelPage->viewport()->width()));
        int needed = chrome + content;
        if (const QScreen* screen = m_viewWindow->screen()) {
            needed = std::min(needed, screen->availableGeometry().height() * 3 / 4);
        }
        height = std::max(height, needed);
    }
    m_viewWindow->resize(initialContentWidth, height);
}

void WriteRequestWindow::windowClosing() {
    m_executions->release();
}
