// An integer spin field whose text, not a stored number, is the value, as Go to line expects.
#pragma once

#include <QAbstractSpinBox>

namespace verbalis
{

// The text is kept as typed: typing admits only digits, signs and the decimal separator, but
// pasted text is not filtered, and reading the value never changes the text. The range
// minimum .. maximum applies only while the two differ.
class TSpinEdit : public QAbstractSpinBox
{
    Q_OBJECT

public:
    explicit TSpinEdit(QWidget *parent = nullptr);

    int MinValue() const { return m_minValue; }
    void SetMinValue(int minValue);
    // Leaves the text alone, even when it now lies outside the range.
    int MaxValue() const { return m_maxValue; }
    void SetMaxValue(int maxValue);

    // The text as a decimal integer with an optional sign after leading blanks; MinValue() when
    // the text is not such a number within the signed 32-bit range.
    int Value() const;

    void setText(const QString &text);

    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool rangeApplies() const { return m_minValue != m_maxValue; }
    long long checkValue(long long value) const;
    bool isAcceptedCharacter(QChar character) const;

    int m_minValue = 0;
    int m_maxValue = 0;
};

} // namespace verbalis
