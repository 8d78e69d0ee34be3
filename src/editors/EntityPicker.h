#pragma once

#include <QComboBox>
#include <QStyleOptionComboBox>

#include <memory>

class DBEntity;
class DBQueryModel;

// A picker whose entries are the records of a live query, bound to one record
// by identity. It shows the record it is given, or no entry at all for none
// or for a record the query does not hold, and keeps showing that record as
// rows arrive, leave, move or are renamed. It never chooses by itself (a
// combo box selects its first row when rows arrive in an empty model): only
// a choice of the user is reported, through entityPicked. A name too long for
// the box ends in "…" (ElidedText), whole in its tooltip and to a screen
// reader.
class EntityPicker final : public QComboBox {
    Q_OBJECT
public:
    // `placeholder` is shown while no entry is selected.
    EntityPicker(std::unique_ptr<DBQueryModel> model, const QString& placeholder,
                 QWidget* parent = nullptr);

    DBQueryModel* queryModel() const { return m_model; }

    // Shows `entity` (none for nullptr), without reporting it.
    void setSelectedEntity(DBEntity* entity);
    DBEntity* selectedEntity() const { return m_selected; }

    // The text as the box shows it at its present width.
    QString shownText() const;

signals:
    void entityPicked(DBEntity* entity);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showSelected();
    // The look of the box's label: the choice, or the placeholder without one.
    QStyleOptionComboBox styleOption() const;

    DBQueryModel* m_model;
    DBEntity* m_selected = nullptr;
};
