#pragma once

#include <QChar>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <stdexcept>

// An error of the calculator: a number above the object-error base, a description and the
// chain of procedures it passed through.
class MathError : public std::runtime_error {
public:
    MathError(qint32 number, const QString &description, const QString &source);

    qint32 Number;
    QString Description;
    QString Source;
};

// One counted word of ParseString: 0-based offset in the text (CR LF counts as two) and length.
struct MathWordSpan {
    int Offset = 0;
    int Length = 0;
    friend bool operator==(const MathWordSpan &, const MathWordSpan &) = default;
};

// Recursive-descent evaluator of arithmetic expressions in double precision, with named
// constants, and a formatter for its results. Numbers are read and written with "." as decimal
// point; only the shown result of Format uses the user's decimal sign.
class clsMath {
public:
    static constexpr qint32 ObjectErrorBase = static_cast<qint32>(0x80040000u);
    static constexpr qint32 ErrSyntax = ObjectErrorBase + 513;
    static constexpr qint32 ErrDivisionByZero = ObjectErrorBase + 514;
    static constexpr qint32 ErrParenExpected = ObjectErrorBase + 515;
    static constexpr qint32 ErrInvalidConstantName = ObjectErrorBase + 516;
    static constexpr qint32 ErrNoFunction = ObjectErrorBase + 517;
    static constexpr qint32 ErrReservedWord = ObjectErrorBase + 518;
    static constexpr qint32 ErrConstantExists = ObjectErrorBase + 519;
    static constexpr qint32 ErrNoConstant = ObjectErrorBase + 520;
    // Arithmetic failures carry the runtime's numbers.
    static constexpr qint32 ErrInvalidArgument = 5;
    static constexpr qint32 ErrOverflow = 6;

    // Deeper bracket or function nesting than this is a syntax error.
    static constexpr int MaxNesting = 256;

    // decimalSign: the user's decimal separator; by default that of the system locale.
    explicit clsMath(std::optional<QChar> decimalSign = std::nullopt);

    // Value of the expression with "." as decimal point; "" when the text holds no operator
    // character or cannot be evaluated; InfinityText after a division by zero. Never throws.
    [[nodiscard]] QString ParseExpression(const QString &Expression);

    // The number text rounded half-even to places when given, the digits before the point
    // grouped by three with blanks, shown with the user's decimal sign.
    [[nodiscard]] QString Format(const QString &value, std::optional<int> places = std::nullopt) const;

    // Total of every number and expression word of text ("" when there is none); retoff gets the
    // span of each counted word.
    [[nodiscard]] QString ParseString(const QString &text, QList<MathWordSpan> &retoff);

    // Throws MathError 516, 518 or 519.
    void AddConstant(const QString &Name, double Value);
    // Throws MathError 520.
    void RemoveConstant(const QString &Name);

    // 1-based position in the normalised expression at which the last evaluation stopped.
    [[nodiscard]] int LastErrorPosition() const { return Position; }
    // The error that ended the last failed ParseExpression, if any.
    [[nodiscard]] const std::optional<MathError> &LastError() const { return lastError; }

    [[nodiscard]] QChar DecimalSign() const { return decimalSign; }

    static const QString InfinityText;

    // The text of a double: at most 15 significant digits, "." as point, exponent form for
    // magnitudes of 1E+15 and above or below 1E-4.
    [[nodiscard]] static QString NumberText(double value);

private:
    double ParseNumExp();
    double ParseTerm();
    double ParseValue();
    double ParseAtom();
    double CallBuiltinFunction(const QString &name, double x);
    int PeekOperator();
    void SkipOperator();
    void SkipBlanks();
    [[nodiscard]] bool AtEnd() const { return Position > Expr.size(); }
    [[nodiscard]] bool ConstantExists(const QString &name) const;
    [[nodiscard]] static bool IsFunctionName(const QString &name);
    [[nodiscard]] static bool IsLetter(QChar c);
    [[nodiscard]] static bool IsNameChar(QChar c);
    [[noreturn]] void Raise(qint32 number, const QString &description) const;
    static void AddErrSource(MathError &error, const QString &name);
    double Checked(double value) const;

    QChar decimalSign;
    QString Expr;
    int Position = 1;
    int OperatorLength = 0;
    int nesting = 0;
    QMap<QString, double> Constants; // keys in capitals
    std::optional<MathError> lastError;
};

// The program's one calculator, created on first use.
clsMath &Calculator();
