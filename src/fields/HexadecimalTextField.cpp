/*
 * A line edit for an unsigned value of 4 to 32 bits shown in hexadecimal. Each text the user types
 * is upper-cased and checked against the bit width and an optional maximum. It is shown in red
 * with a reason when unreadable, and written to the value at once when readable. Return and
 * leaving put the canonical zero-padded text back, and setValue rewrites the text only when it
 * reads as something else. m_rewriting tells the field's own setText calls from the user's, and
 * storeValue is the one place where the value and its decimal accessible value change.
 */
#include "fields/HexadecimalTextField.h"

#include "fields/AccessibleValue.h"
#include "fields/FocusOutCommitFilter.h"
#include "fields/IntegerText.h"
#include "fields/InvalidTextStyle.h"

#include <QScopedValueRollback>

#include <algorithm>

namespace {

const QString prefix = QStringLiteral("0x");

bool hasPrefix(QStringView text) {
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

// Upper case, but the x of a leading "0x" stays small: "0X1f" becomes "0x1F".
QString normalised(const QString& text) {
    return hasPrefix(text) ? prefix + text.mid(2).toUpper() : text.toUpper();
}

} // namespace

HexadecimalTextField::HexadecimalTextField(int bitWidth, std::uint32_t value, QWidget* parent)
    : QLineEdit(parent)
    , m_bitWidth(bitWidth)
    , m_value(value) {
    Q_ASSERT(bitWidth >= 4 && bitWidth <= 32 && bitWidth % 4 == 0);
    // Marked before the first text, so that screen readers get our interface.
    InvalidTextStyle::apply(this, QString());
    showCanonical(m_value);
    connect(this, &QLineEdit::textChanged, this, &HexadecimalTextField::textWasChanged);
    connect(this, &QLineEdit::returnPressed, this, &HexadecimalTextField::commit);
    connect(new FocusOutCommitFilter(this), &FocusOutCommitFilter::left, this,
            &HexadecimalTextField::leave);
}

HexadecimalTextField::~HexadecimalTextField() {
    FocusOutCommitFilter::release(this);
}

QString HexadecimalTextField::format(std::uint32_t value, int bitWidth) {
    // Padded to one digit per 4 bits: 0x1F at 16 bits gives 0x001F.
    return prefix + QStringLiteral("%1").arg(value, bitWidth / 4, 16, QLatin1Char('0')).toUpper();
}

std::optional<std::uint32_t> HexadecimalTextField::parse(QStringView text, std::uint32_t limit) {
    // Blanks around the number and a "0x" in any case are dropped before the digits are read in
    // base 16 up to limit.
    text = text.trimmed();
    if (hasPrefix(text)) {
        text = text.mid(2);
    }
    const auto number = IntegerText::parseUnsignedWithSign(text, 16, limit);
    if (!number) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(*number);
}

QString HexadecimalTextField::whyUnreadable(QStringView text, std::uint32_t limit, int bitWidth) {
    // Empty means readable. Otherwise the reasons are tried from the most basic up: nothing left
    // after the prefix, a wrong character, a minus sign, and then too large.
    if (parse(text, limit)) {
        return {};
    }
    text = text.trimmed();
    if (hasPrefix(text)) {
        text = text.mid(2);
    }
    if (text.isEmpty()) {
        return tr("No number entered.");
    }
    const bool negative = text.startsWith(u'-');
    if (text.startsWith(u'-') || text.startsWith(u'+')) {
        text = text.mid(1);
    }
    // Any count of digits, so that a long number is told from a wrong character.
    const bool digitsOnly = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        // A single character is a hexadecimal digit when it reads as 0 to 15.
        return IntegerText::parseUnsigned(QStringView(&c, 1), 16, 15).has_value();
    });
    if (!digitsOnly) {
        return tr("Not a hexadecimal number.");
    }
    if (negative) {
        return tr("Below zero.");
    }
    return tr("Larger than %1.").arg(format(limit, bitWidth));
}

std::uint32_t HexadecimalTextField::largestValue(int bitWidth) {
    // Shifting a 32-bit 1 by 32 is undefined, so 32 bits takes the maximum directly; 12 bits gives
    // 0xFFF.
    return bitWidth >= 32 ? UINT32_MAX : (std::uint32_t{1} << bitWidth) - 1;
}

void HexadecimalTextField::setMaximumValue(std::optional<std::uint32_t> maximum) {
    m_maximumValue = maximum;
    // A text may have become readable or unreadable; the value stays until
    // the user types or leaves the field.
    refreshState();
}

void HexadecimalTextField::setValue(std::uint32_t value) {
    // Nothing is rewritten when the value is unchanged or the text already reads as it, so a
    // user's "0x1F" stays when the owner echoes 31 back.
    if (storeValue(value) && parsedText() != value) {
        showCanonical(value);
    }
}

bool HexadecimalTextField::isInvalid() const {
    return !parsedText().has_value();
}

void HexadecimalTextField::setAccessibleValueInDecimal(bool enabled) {
    m_accessibleValueInDecimal = enabled;
    if (enabled) {
        AccessibleValue::setValue(this, m_value);
    }
}

std::optional<std::uint32_t> HexadecimalTextField::parsedText() const {
    return parse(text(), limit());
}

std::uint32_t HexadecimalTextField::limit() const {
    const std::uint32_t largest = largestValue(m_bitWidth);
    // A maximum beyond the bit width's range is cut to it: a maximum of 0x1FFFF at 16 bits gives
    // 0xFFFF.
    return m_maximumValue ? std::min(*m_maximumValue, largest) : largest;
}

void HexadecimalTextField::textWasChanged(const QString& text) {
    // The field's own setText calls only refresh the red marking; they never write the value.
    if (m_rewriting) {
        refreshState();
        return;
    }
    const QString normal = normalised(text);
    if (normal != text) {
        // setText puts the cursor at the end; keep it where the user typed.
        // Upper-casing can lengthen a text ("ß" becomes "SS").
        const int cursor = int(text.left(cursorPosition()).toUpper().size());
        setText(normal); // handled again, as a text of its own
        setCursorPosition(cursor);
        return;
    }
    refreshState();
    // A readable text becomes the value at once, so the owner sees each keystroke that reads as a
    // number; an unreadable text leaves the value as it was.
    if (const auto number = parse(normal, limit())) {
        writeValue(*number);
    }
}

void HexadecimalTextField::commit() {
    // Shows the typed number canonically, or the value when the text is unreadable: "0xf" at 8
    // bits becomes "0x0F".
    showCanonical(parsedText().value_or(m_value));
}

void HexadecimalTextField::leave() {
    // A readable text is written first, so a text that became readable under a new maximum takes
    // effect when the field is left.
    if (const auto number = parsedText()) {
        writeValue(*number);
    }
    showCanonical(m_value);
}

void HexadecimalTextField::showCanonical(std::uint32_t value) {
    // The flag is restored on return, also when this runs nested inside textWasChanged.
    const QScopedValueRollback rewriting(m_rewriting, true);
    setText(format(value, m_bitWidth));
    refreshState();
}

void HexadecimalTextField::writeValue(std::uint32_t value) {
    // Emits only for a real change, so setting the same value again reports nothing.
    if (storeValue(value)) {
        emit valueEdited(value);
    }
}

bool HexadecimalTextField::storeValue(std::uint32_t value) {
    // An equal value changes nothing, so neither valueEdited nor an accessibility event repeats.
    if (value == m_value) {
        return false;
    }
    m_value = value;
    if (m_accessibleValueInDecimal) {
        AccessibleValue::setValue(this, m_value);
    }
    return true;
}

void HexadecimalTextField::refreshState() {
    // An empty reason, for a readable text, clears the red marking.
    InvalidTextStyle::apply(this, whyUnreadable(text(), limit(), m_bitWidth));
}
