// The application's logo in its own colours, fitted into a square of the
// given size and centred in its row.
#pragma once

#include <QLabel>

class LogoLabel : public QLabel {
    Q_OBJECT

public:
    explicit LogoLabel(int size, QWidget* parent = nullptr);
};
