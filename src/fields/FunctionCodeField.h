// The text field of a Function's code: plain decimal digits, 0 to 255. The
// text is read when the user presses Return or leaves the field
// (FocusOutCommitFilter); a text that is not such a number is refused. Either
// way the owner then shows the stored code again, so a refused text goes back
// to the code it had.
#pragma once

#include <QLineEdit>
#include <QStringView>

#include <cstdint>
#include <optional>

class FunctionCodeField : public QLineEdit {
    Q_OBJECT
public:
    explicit FunctionCodeField(QWidget* parent = nullptr);
    ~FunctionCodeField() override;

    void showCode(std::uint8_t code);

    // ASCII digits only (no sign, blanks or grouping), at most 255.
    static std::optional<std::uint8_t> parse(QStringView text);

signals:
    // The user is done with the text: the code it holds, or none when refused.
    void committed(std::optional<std::uint8_t> code);

private:
    void commit();
};
