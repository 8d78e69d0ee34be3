#include "editors/EntityPicker.h"

#include "model/DBQueryModel.h"

#include <QSignalBlocker>

namespace {

constexpr int narrowest = 220;
constexpr int widest = 360;

} // namespace

EntityPicker::EntityPicker(std::unique_ptr<DBQueryModel> model, const QString& placeholder,
                           QWidget* parent)
    : QComboBox(parent)
    , m_model(model.release()) {
    m_model->setParent(this);
    setPlaceholderText(placeholder);
    // Grows with the names it lists, within bounds, so a long name neither
    // hides in a narrow box nor stretches the form.
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setMinimumWidth(narrowest);
    setMaximumWidth(widest);
    setModel(m_model);
    // After the combo box's own handlers, which may have moved its selection.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &EntityPicker::showSelected);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &EntityPicker::showSelected);
    connect(m_model, &QAbstractItemModel::rowsMoved, this, &EntityPicker::showSelected);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &EntityPicker::showSelected);
    connect(m_model, &QAbstractItemModel::modelReset, this, &EntityPicker::showSelected);
    connect(this, &QComboBox::activated, this, [this](int row) {
        DBEntity* entity = m_model->entityAt(row);
        if (entity == nullptr) {
            return;
        }
        m_selected = entity;
        emit entityPicked(entity);
    });
    showSelected();
}

void EntityPicker::setSelectedEntity(DBEntity* entity) {
    m_selected = entity;
    showSelected();
}

void EntityPicker::showSelected() {
    const int row = m_selected != nullptr ? m_model->rowOf(m_selected) : -1;
    if (currentIndex() != row) {
        const QSignalBlocker blocker(this);
        setCurrentIndex(row);
    }
}
