#include "editors/EntityPicker.h"

#include "model/DBQueryModel.h"
#include "widgets/ElidedText.h"

#include <QHelpEvent>
#include <QSignalBlocker>
#include <QStylePainter>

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

QStyleOptionComboBox EntityPicker::styleOption() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    if (currentIndex() < 0 && !placeholderText().isEmpty()) {
        option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
        option.currentText = placeholderText();
    }
    return option;
}

QString EntityPicker::shownText() const {
    const QStyleOptionComboBox option = styleOption();
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // The style draws the label a pixel in from either side of the field.
    return ElidedText::fitted(option.currentText, fontMetrics(), field.width() - 2);
}

bool EntityPicker::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        const QString whole = styleOption().currentText;
        ElidedText::answerToolTip(*static_cast<QHelpEvent*>(event), this, rect(), whole,
                                  shownText() != whole);
        return true;
    }
    return QComboBox::event(event);
}

void EntityPicker::paintEvent(QPaintEvent*) {
    // As the combo box paints itself, with the text cut to the box.
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox frame;
    initStyleOption(&frame);
    painter.drawComplexControl(QStyle::CC_ComboBox, frame);
    QStyleOptionComboBox label = styleOption();
    label.currentText = shownText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, label);
}
