#pragma once

#include <QToolButton>

// The borderless red "xmark.circle" button that removes a member from its list.
class RemoveMemberButton final : public QToolButton {
    Q_OBJECT

public:
    RemoveMemberButton(const QString& toolTip, QWidget* parent = nullptr);
};
