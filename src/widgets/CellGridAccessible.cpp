/*
 * Gives a table view marked by adopt() a list interface whose children are the cells that hold a
 * value, numbered in row-major order. The factory answers only for marked views and makes a
 * CellGridAccessible, which creates a GridCellAccessible for a child number on first request,
 * registers it with QAccessible and keeps its id in m_cells until the grid's interface is
 * destroyed. A cell interface keeps only its view and its number and finds its model index on
 * every call through indexOf, so it follows the model as it changes. After the model's check state
 * changes, checkedChanged() voices it.
 */
#include "widgets/CellGridAccessible.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QPointer>
#include <QTableView>
#include <QWindow>

namespace {

// Dynamic property that marks a view as served here; the factory answers only for views where it
// is true, so other table views keep Qt's own interface.
constexpr const char* cellGridProperty = "mqCellGrid";

// One cell of the grid: a list item, read from the model at every question.
class GridCellAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // Keeps a guarded view pointer and a cell number rather than a QModelIndex, so each answer
    // reads the model as it is at that moment.
    GridCellAccessible(QTableView* view, int cell)
        : m_view(view)
        , m_cell(cell) {}

    bool isValid() const override {
        // Valid while the view lives and the number is below the filled-cell count: with 7 filled
        // cells, cell 7 is already invalid.
        return m_view != nullptr && m_cell < CellGridAccessible::cellCount(m_view);
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return m_view != nullptr ? m_view->window()->windowHandle() : nullptr;
    }
    // The view's interface, which for a marked view is the CellGridAccessible from the factory.
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(m_view);
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    // The name prefers AccessibleTextRole, so a model can give a spoken text such as stateText()
    // that differs from what the cell shows.
    QString text(QAccessible::Text t) const override {
        const QModelIndex cell = index();
        switch (t) {
        case QAccessible::Name: {
            const QVariant text = cell.data(Qt::AccessibleTextRole);
            return text.isValid() ? text.toString() : cell.data(Qt::DisplayRole).toString();
        }
        case QAccessible::Description:
            return cell.data(Qt::AccessibleDescriptionRole).toString();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    // visualRect is in viewport coordinates; shifting it by the viewport's global origin gives the
    // screen coordinates a screen reader expects.
    QRect rect() const override {
        if (m_view == nullptr) {
            return {};
        }
        const QRect local = m_view->visualRect(index());
        return local.translated(m_view->viewport()->mapToGlobal(QPoint(0, 0)));
    }

    QAccessible::Role role() const override { return QAccessible::ListItem; }

    // An invalid cell reports nothing but invalid. A cell is focused only while the view has the
    // focus and the cell is current, and one scrolled out of the viewport is invisible and
    // offscreen. A check state makes it checkable, and read-only when the user cannot tick it.
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const QModelIndex cell = index();
        const Qt::ItemFlags flags = cell.flags();
        if (!flags.testFlag(Qt::ItemIsEnabled)) {
            state.disabled = true;
        }
        state.focusable = true;
        state.focused = m_view->hasFocus() && m_view->currentIndex() == cell;
        if (!m_view->viewport()->rect().intersects(m_view->visualRect(cell))) {
            state.invisible = true;
            state.offscreen = true;
        }
        const QVariant check = cell.data(Qt::CheckStateRole);
        if (check.isValid()) {
            state.checkable = true;
            state.checked = check.value<Qt::CheckState>() == Qt::Checked;
            state.readOnly = !flags.testFlag(Qt::ItemIsUserCheckable);
        }
        return state;
    }

    // Only the action interface is offered; any other type gets null.
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    // setFocus is always listed; toggle comes first, and only while the user can tick the cell.
    QStringList actionNames() const override {
        QStringList names{setFocusAction()};
        if (isToggleable()) {
            names.prepend(toggleAction());
        }
        return names;
    }
    // setFocus makes the cell current before focusing the view, so state() then reports it
    // focused. Toggle sets Unchecked only from Checked, so a partly checked cell becomes Checked,
    // and it is announced only if the model accepts the new value.
    void doAction(const QString& name) override {
        if (!isValid()) {
            return;
        }
        const QModelIndex cell = index();
        if (name == setFocusAction()) {
            m_view->setCurrentIndex(cell);
            m_view->setFocus(Qt::OtherFocusReason);
        } else if (name == toggleAction() && isToggleable()) {
            const bool on = cell.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
            if (m_view->model()->setData(cell, on ? Qt::Unchecked : Qt::Checked,
                                         Qt::CheckStateRole)) {
                CellGridAccessible::checkedChanged(m_view, cell);
            }
        }
    }
    // Space is listed for toggle only; setFocus has no key.
    QStringList keyBindingsForAction(const QString& name) const override {
        return name == toggleAction() ? QStringList{QStringLiteral("Space")} : QStringList{};
    }

private:
    // Looked up again on each call, from the cell number.
    QModelIndex index() const { return CellGridAccessible::indexOf(m_view, m_cell); }
    bool isToggleable() const {
        return isValid() && index().flags().testFlag(Qt::ItemIsUserCheckable);
    }

    QPointer<QTableView> m_view;
    int m_cell;
};

// Null for anything that is not a marked QTableView lets the next factory, or Qt's own, answer.
QAccessibleInterface* cellGridFactory(const QString&, QObject* object) {
    auto* view = qobject_cast<QTableView*>(object);
    if (view == nullptr || !view->property(cellGridProperty).toBool()) {
        return nullptr;
    }
    return new CellGridAccessible(view);
}

} // namespace

CellGridAccessible::CellGridAccessible(QTableView* view)
    : QAccessibleWidget(view, QAccessible::List) {}

// The cell interfaces made by child() are registered with QAccessible by id, so each is deleted
// through it here.
CellGridAccessible::~CellGridAccessible() {
    for (const QAccessible::Id id : std::as_const(m_cells)) {
        QAccessible::deleteAccessibleInterface(id);
    }
}

void CellGridAccessible::adopt(QTableView* view) {
    // The factory installed last is asked first, before Qt's own.
    QAccessible::installFactory(&cellGridFactory);
    view->setProperty(cellGridProperty, true);
    // An interface Qt made before the view was marked gives way to ours.
    QAccessibleInterface* current = QAccessible::queryAccessibleInterface(view);
    // Deleting the interface Qt already cached makes the next query go through the factory.
    if (current != nullptr && dynamic_cast<CellGridAccessible*>(current) == nullptr) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(current));
    }
}

// Same row-major numbering as indexOf: row 2, column 1 of 4 columns is child 9. The state change
// names only the checked flag, and NameChanged follows.
void CellGridAccessible::checkedChanged(QTableView* view, const QModelIndex& index) {
    const int cell = index.row() * view->model()->columnCount() + index.column();
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(view, changed);
    event.setChild(cell);
    QAccessible::updateAccessibility(&event);
    // The cell's name carries its state too (stateText).
    QAccessibleEvent renamed(view, QAccessible::NameChanged);
    renamed.setChild(cell);
    QAccessible::updateAccessibility(&renamed);
}

// stateText("A1", true) gives "A1 on".
QString CellGridAccessible::stateText(const QString& address, bool on) {
    return address + (on ? QStringLiteral(" on") : QStringLiteral(" off"));
}

QTableView* CellGridAccessible::view() const {
    return static_cast<QTableView*>(widget());
}

// Starts from rows × columns and drops trailing places with no flags: 3 rows of 4 with the last
// two empty gives 10. Empty places before the last filled one still count; with no model the count
// is 0.
int CellGridAccessible::cellCount(const QTableView* view) {
    const QAbstractItemModel* model = view->model();
    if (model == nullptr) {
        return 0;
    }
    const int columns = model->columnCount();
    int count = model->rowCount() * columns;
    // The places after the last value, in the last row, are empty.
    while (count > 0 && indexOf(view, count - 1).flags() == Qt::NoItemFlags) {
        --count;
    }
    return count;
}

// Cell 9 with 4 columns is row 9 / 4 = 2, column 9 % 4 = 1. Without a model, with no columns or
// with a negative cell, the index is invalid; the upper bound is left to the model.
QModelIndex CellGridAccessible::indexOf(const QTableView* view, int cell) {
    const QAbstractItemModel* model = view != nullptr ? view->model() : nullptr;
    const int columns = model != nullptr ? model->columnCount() : 0;
    if (columns <= 0 || cell < 0) {
        return {};
    }
    return model->index(cell / columns, cell % columns);
}

int CellGridAccessible::childCount() const {
    return cellCount(view());
}

// Out of range gives null; otherwise the cached id is reused, or a new cell is made, registered
// and cached (m_cells is mutable for this const method).
QAccessibleInterface* CellGridAccessible::child(int index) const {
    if (index < 0 || index >= childCount()) {
        return nullptr;
    }
    if (const auto found = m_cells.constFind(index); found != m_cells.constEnd()) {
        return QAccessible::accessibleInterface(*found);
    }
    auto* cell = new GridCellAccessible(view(), index);
    m_cells.insert(index, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

// Looks the child's id up in m_cells; an unknown interface, or a cached cell beyond the present
// count, gives -1.
int CellGridAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (child == nullptr) {
        return -1;
    }
    const int index =
        m_cells.key(QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child)), -1);
    return index < childCount() ? index : -1;
}

// The global point is mapped into the viewport; a place with no flags past the last value gives
// null.
QAccessibleInterface* CellGridAccessible::childAt(int x, int y) const {
    const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
    if (!index.isValid() || index.flags() == Qt::NoItemFlags) {
        return nullptr;
    }
    return child(index.row() * view()->model()->columnCount() + index.column());
}

// Null unless the view has the focus and a valid current index.
QAccessibleInterface* CellGridAccessible::focusChild() const {
    if (!view()->hasFocus()) {
        return nullptr;
    }
    const QModelIndex current = view()->currentIndex();
    if (!current.isValid()) {
        return nullptr;
    }
    return child(current.row() * view()->model()->columnCount() + current.column());
}
