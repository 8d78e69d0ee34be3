#pragma once

#include <QColor>
#include <QWidget>

class QLabel;

// The leading column of a row naming a record: its name, under it a caption
// in the secondary colour, and under that, only for a disabled record,
// "Disabled" in orange. Texts come from the store and are shown as plain text,
// each on one line: a long one ends in "…" at the row's edge (ElidedLabel)
// and shows whole in its tooltip and to a screen reader.
class NameColumn final : public QWidget {
    Q_OBJECT

public:
    explicit NameColumn(QWidget* parent = nullptr);

    // The name in `colour`, or in the palette's text colour for an invalid one.
    void setName(const QString& name, const QColor& colour = QColor());
    // An empty caption is not shown.
    void setCaption(const QString& caption);
    void setDisabledShown(bool shown);

    QLabel* nameLabel() const { return m_name; }
    QLabel* captionLabel() const { return m_caption; }
    QLabel* disabledLabel() const { return m_disabled; }

private:
    QLabel* m_name;
    QLabel* m_caption;
    QLabel* m_disabled;
};
