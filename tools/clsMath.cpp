/*
 * Evaluates arithmetic typed as text with a recursive-descent parser over +, -, *, /, ^,
 * parentheses, named constants and six one-argument functions. ParseExpression loads the text into
 * Expr and a 1-based Position that every level shares. ParseNumExp handles sums, ParseTerm
 * products and powers, ParseValue a sign or a parenthesised group, and ParseAtom numbers and
 * names. Every failure is a MathError thrown by Raise; each level it passes adds its name to the
 * error's source, and ParseExpression catches it at the top. ParseString sums the numbers and
 * expressions it finds word by word in a text, and Format groups digits for display.
 */
#include "tools/clsMath.h"

#include <QLocale>
#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <iterator>

namespace {

// Source of an error raised right where it arose; AddErrSource replaces it by the procedure name.
const QString DefaultErrSource = QStringLiteral("Korvanlet.clsMath");
// An expression must hold at least one of these characters, or ParseExpression leaves it alone.
const QString OperatorChars = QStringLiteral("-+*/()^");
// Indexed by operator code minus one, so the order must follow the enum from OpPlus to OpClose;
// PeekOperator relies on it.
const QString Operators[] = {QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("*"),
                             QStringLiteral("/"), QStringLiteral("^"), QStringLiteral("("),
                             QStringLiteral(")")};
enum Operator { OpNone = 0, OpPlus, OpMinus, OpTimes, OpDivide, OpPower, OpOpen, OpClose };

constexpr double DegreeFactor = 0.017453292519943278;

bool IsAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A word that is a number as a whole: optional sign, digits with at most one point, optional
// exponent; also such a number in one pair of parentheses.
bool IsNumberWord(const QString &word)
{
    // Group 1 is the opening parenthesis, and the conditional at the end demands a closing one
    // only when it matched: "(2.5)" and "-.5e3" pass, "(2.5" and "2.5)" fail.
    static const QRegularExpression number(
        QStringLiteral(R"(^(\()?[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?(?(1)\))$)"));
    return number.match(word).hasMatch();
}

// Runs one parse level and puts its name into the source of an error passing through it.
template <typename Level>
double Traced(const QString &name, Level level, void (*addSource)(MathError &, const QString &))
{
    try {
        return level();
    } catch (MathError &error) {
        // The error is caught by reference and rethrown with throw;, so the same object carries
        // the changed source outward.
        addSource(error, name);
        throw;
    }
}

} // namespace

// The standard message is fixed; number, description and source carry the details.
MathError::MathError(qint32 number, const QString &description, const QString &source)
    : std::runtime_error("calculator error"), Number(number), Description(description),
      Source(source)
{
}

const QString clsMath::InfinityText = QString(QChar(0x221E));

clsMath::clsMath(std::optional<QChar> sign)
{
    if (sign) {
        decimalSign = *sign;
    } else {
        // Formats 1.2 with one place in the current locale and takes the character between the
        // digits, so "1,2" gives ','.
        const QString sample = QLocale().toString(1.2, 'f', 1);
        decimalSign = sample.size() >= 2 ? sample.at(1) : QLatin1Char('.');
    }
    Constants.insert(QStringLiteral("PI"), 3.14159265358979);
    Constants.insert(QStringLiteral("E"), 2.71828182845905);
}

QString clsMath::NumberText(double value)
{
    // Negative zero compares equal too, so it also prints as "0".
    if (value == 0)
        return QStringLiteral("0");
    // to_chars ignores the C locale, so the point is always ".".
    char buffer[40];
    // Fifteen significant digits in general form: 0.1+0.2 prints as 0.3, and 1e20 switches to
    // exponent form, giving "1E+20" after the replacement.
    const auto written = std::to_chars(std::begin(buffer), std::end(buffer), value,
                                       std::chars_format::general, 15);
    QString text = QString::fromLatin1(buffer, written.ptr - buffer);
    text.replace(QLatin1Char('e'), QLatin1Char('E'));
    return text;
}

// Always throws. Every error starts with the default source, which the parse levels replace as it
// passes through them.
void clsMath::Raise(qint32 number, const QString &description) const
{
    throw MathError(number, description, DefaultErrSource);
}

void clsMath::AddErrSource(MathError &error, const QString &name)
{
    // Innermost level first: a bad name in "1+x" ends with the source
    // "ParseNumExp->ParseTerm->ParseValue->ParseAtom".
    if (error.Source == DefaultErrSource)
        error.Source = name;
    else
        error.Source = name + QStringLiteral("->") + error.Source;
}

// NaN and infinity from arithmetic become errors: 10^400 overflows in pow and raises ErrOverflow.
double clsMath::Checked(double value) const
{
    if (std::isnan(value))
        Raise(ErrInvalidArgument, QStringLiteral("Invalid procedure call or argument"));
    if (std::isinf(value))
        Raise(ErrOverflow, QStringLiteral("Overflow"));
    return value;
}

QString clsMath::ParseExpression(const QString &Expression)
{
    // Text with no operator character, such as "42" or "PI", is not treated as an expression here
    // and gives an empty result.
    bool hasOperator = false;
    for (QChar c : OperatorChars)
        hasOperator = hasOperator || Expression.contains(c);
    if (!hasOperator)
        return {};

    // Commas count as decimal points and spaces are dropped before parsing, so "1,5 + 1" reads as
    // 1.5+1.
    Expr = Expression;
    Expr.replace(QLatin1Char(','), QLatin1Char('.'));
    Expr.remove(QLatin1Char(' '));
    // The current character is Expr.at(Position - 1).
    Position = 1;
    nesting = 0;
    lastError.reset();
    try {
        SkipBlanks();
        const double value = ParseNumExp();
        SkipBlanks();
        // Input left over after a full expression, such as the ")" of "1)", is a syntax error;
        // this raise keeps the default source.
        if (!AtEnd())
            Raise(ErrSyntax, QStringLiteral("Syntax Error"));
        return NumberText(value);
    } catch (const MathError &error) {
        lastError = error;
        return error.Number == ErrDivisionByZero ? InfinityText : QString();
    }
}

double clsMath::ParseNumExp()
{
    return Traced(QStringLiteral("ParseNumExp"), [this] {
        double value = ParseTerm();
        while (!AtEnd()) {
            const int op = PeekOperator();
            if (op == OpPlus) {
                SkipOperator();
                value = Checked(value + ParseTerm());
            } else if (op == OpMinus) {
                SkipOperator();
                value = Checked(value - ParseTerm());
            } else if (op == OpNone) {
                Raise(ErrSyntax, QStringLiteral("Syntax Error"));
            } else {
                // A ")" or "(" ends this level and is left for the caller to check.
                break;
            }
        }
        return value;
    }, &clsMath::AddErrSource);
}

double clsMath::ParseTerm()
{
    return Traced(QStringLiteral("ParseTerm"), [this] {
        // *, / and ^ share this one level and fold left to right, so 2*3^2 is (2*3)^2 = 36 and
        // 2^3^2 is 64.
        double value = ParseValue();
        while (!AtEnd()) {
            const int op = PeekOperator();
            if (op == OpTimes) {
                SkipOperator();
                value = Checked(value * ParseValue());
            } else if (op == OpDivide) {
                SkipOperator();
                const double divisor = ParseValue();
                // Tested before dividing, so 0/0 and 1/0 both raise ErrDivisionByZero, which
                // ParseExpression turns into the infinity text, instead of a NaN or overflow
                // error.
                if (divisor == 0)
                    Raise(ErrDivisionByZero, QStringLiteral("Division by Zero!"));
                value = Checked(value / divisor);
            } else if (op == OpPower) {
                SkipOperator();
                value = Checked(std::pow(value, ParseValue()));
            } else if (op == OpNone) {
                // A character that is no operator, such as the "a" of "2a", is a syntax error
                // here.
                Raise(ErrSyntax, QStringLiteral("Syntax Error"));
            } else {
                break;
            }
        }
        return value;
    }, &clsMath::AddErrSource);
}

double clsMath::ParseValue()
{
    return Traced(QStringLiteral("ParseValue"), [this] {
        // At most one sign, applied to this operand only: "--2" fails in ParseAtom, while "-2^2"
        // gives 4 because ParseTerm raises the already negated 2.
        double sign = 1;
        int op = PeekOperator();
        if (op == OpMinus) {
            sign = -1;
            SkipOperator();
        } else if (op == OpPlus) {
            SkipOperator();
        }
        double value = 0;
        op = PeekOperator();
        if (op == OpOpen) {
            SkipOperator();
            // Each open parenthesis counts towards MaxNesting; the count is restored only when the
            // group parses without an error, and ParseExpression resets it to zero.
            if (++nesting > MaxNesting)
                Raise(ErrSyntax, QStringLiteral("Syntax Error"));
            value = ParseNumExp();
            --nesting;
            if (PeekOperator() != OpClose)
                Raise(ErrParenExpected, QStringLiteral("')' Expected"));
            SkipOperator();
        } else {
            value = ParseAtom();
        }
        return sign * value;
    }, &clsMath::AddErrSource);
}

double clsMath::ParseAtom()
{
    return Traced(QStringLiteral("ParseAtom"), [this]() -> double {
        if (AtEnd())
            Raise(ErrSyntax, QStringLiteral("Syntax Error"));
        const QChar c = Expr.at(Position - 1);
        // Digits with at most one point and no exponent, so "1e5" inside an expression stops at
        // the e and then fails as a syntax error.
        if (IsAsciiDigit(c) || c == QLatin1Char('.')) {
            QString integerPart;
            QString fractionPart;
            bool point = false;
            while (!AtEnd()) {
                const QChar d = Expr.at(Position - 1);
                if (d == QLatin1Char('.')) {
                    if (point)
                        Raise(ErrSyntax, QStringLiteral("Syntax Error"));
                    point = true;
                } else if (IsAsciiDigit(d)) {
                    (point ? fractionPart : integerPart).append(d);
                } else {
                    break;
                }
                ++Position;
            }
            // The whole number at once keeps the value as exact as a double allows.
            const QString digits = QStringLiteral("0") + integerPart + QStringLiteral(".")
                                   + fractionPart + QStringLiteral("0");
            bool ok = false;
            const double value = digits.toDouble(&ok);
            if (!ok || !std::isfinite(value))
                Raise(ErrOverflow, QStringLiteral("Overflow"));
            SkipBlanks();
            return value;
        }
        // A name followed by "(" is a call with one argument; otherwise it must be a constant,
        // looked up without regard to case.
        if (IsLetter(c)) {
            const int start = Position;
            ++Position;
            while (!AtEnd() && IsNameChar(Expr.at(Position - 1)))
                ++Position;
            const QString name = Expr.mid(start - 1, Position - start);
            SkipBlanks();
            if (PeekOperator() != OpOpen) {
                if (!ConstantExists(name))
                    Raise(ErrNoConstant, QStringLiteral("Constant name ") + name
                                             + QStringLiteral(" does not exist"));
                return Constants.value(name.toUpper());
            }
            SkipOperator();
            if (++nesting > MaxNesting)
                Raise(ErrSyntax, QStringLiteral("Syntax Error"));
            const double argument = ParseNumExp();
            --nesting;
            if (PeekOperator() != OpClose)
                Raise(ErrParenExpected, QStringLiteral("')' Expected"));
            SkipOperator();
            return CallBuiltinFunction(name, argument);
        }
        Raise(ErrSyntax, QStringLiteral("Syntax Error"));
    }, &clsMath::AddErrSource);
}

double clsMath::CallBuiltinFunction(const QString &name, double x)
{
    return Traced(QStringLiteral("CallBuiltinFunction"), [&]() -> double {
        if (!IsFunctionName(name))
            Raise(ErrNoFunction,
                  QStringLiteral("Function ") + name + QStringLiteral(" Does not exist"));
        const QString function = name.trimmed().toUpper();
        // SIN, COS and TAN multiply the argument by DegreeFactor before the call.
        if (function == QLatin1String("SIN"))
            return Checked(std::sin(x * DegreeFactor));
        if (function == QLatin1String("COS"))
            return Checked(std::cos(x * DegreeFactor));
        if (function == QLatin1String("TAN"))
            return Checked(std::tan(x * DegreeFactor));
        if (function == QLatin1String("SQR")) {
            // A negative argument raises an error instead of giving NaN.
            if (x < 0)
                Raise(ErrInvalidArgument, QStringLiteral("Invalid procedure call or argument"));
            return std::sqrt(x);
        }
        if (function == QLatin1String("ABS"))
            return std::fabs(x);
        // The name was checked above, so only EXP reaches this line.
        return Checked(std::exp(x));
    }, &clsMath::AddErrSource);
}

int clsMath::PeekOperator()
{
    // At the end OperatorLength is left unchanged, so SkipOperator must only follow a call that
    // found an operator.
    if (AtEnd())
        return OpNone;
    OperatorLength = 0;
    // Tries the operators in code order and records the length of the match for SkipOperator.
    for (int code = OpPlus; code <= OpClose; ++code) {
        const QString &op = Operators[code - 1];
        if (QStringView(Expr).mid(Position - 1, op.size()) == op) {
            OperatorLength = static_cast<int>(op.size());
            return code;
        }
    }
    return OpNone;
}

void clsMath::SkipOperator()
{
    Position += OperatorLength;
    SkipBlanks();
}

void clsMath::SkipBlanks()
{
    // Only tabs can remain here, because ParseExpression removes spaces first.
    while (!AtEnd() && (Expr.at(Position - 1) == QLatin1Char(' ')
                        || Expr.at(Position - 1) == QLatin1Char('\t')))
        ++Position;
}

bool clsMath::ConstantExists(const QString &name) const
{
    return Constants.contains(name.toUpper());
}

bool clsMath::IsFunctionName(const QString &name)
{
    static const QStringList functions = {QStringLiteral("SIN"), QStringLiteral("COS"),
                                          QStringLiteral("TAN"), QStringLiteral("EXP"),
                                          QStringLiteral("SQR"), QStringLiteral("ABS")};
    return functions.contains(name.trimmed().toUpper());
}

bool clsMath::IsLetter(QChar c)
{
    // Only ASCII letters count, after upper-casing.
    const char16_t u = c.toUpper().unicode();
    return u >= u'A' && u <= u'Z';
}

bool clsMath::IsNameChar(QChar c)
{
    return IsLetter(c) || IsAsciiDigit(c) || c == QLatin1Char('_');
}

QString clsMath::Format(const QString &value, std::optional<int> places) const
{
    QString s = value;
    // Rounds to places decimals with halves going to the even neighbour: "0.125" with 2 places
    // scales to 12.5, rounds to 12 and gives "0.12". A negative places value, or text that is not
    // a number, skips rounding.
    if (places && *places >= 0) {
        bool ok = false;
        const double number = s.toDouble(&ok);
        const double scale = std::pow(10.0, *places);
        const double scaled = number * scale;
        if (ok && std::isfinite(scaled)) {
            // The default rounding mode sends halves to the even neighbour.
            s = NumberText(std::nearbyint(scaled) / scale);
        }
    }
    // An exponent stays ungrouped behind the mantissa.
    QString exponent;
    const qsizetype e = s.indexOf(QLatin1Char('E'), 0, Qt::CaseInsensitive);
    if (e >= 0) {
        exponent = s.mid(e);
        s.truncate(e);
    }
    qsizetype p = s.indexOf(QLatin1Char('.'));
    QString tail;
    if (p >= 0) {
        tail = decimalSign + s.mid(p + 1);
    } else {
        p = s.size();
    }
    tail += exponent;
    // Digits before the point are copied backwards, with a space before each group of three.
    // "1234567.5" with a comma sign gives "1 234 567,5", and trimming drops the leading space that
    // "123456" would get.
    for (qsizetype i = p - 1, count = 1; i >= 0; --i, ++count) {
        tail.prepend(s.at(i));
        if (count % 3 == 0)
            tail.prepend(QLatin1Char(' '));
    }
    return tail.trimmed();
}

QString clsMath::ParseString(const QString &text, QList<MathWordSpan> &retoff)
{
    retoff.clear();
    QString t = text;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    double total = 0;
    int offset = 0;
    bool counted = false;
    // Lines are split on CRLF and words on single spaces. Offsets count characters of the text, 1
    // for each separating space and 2 for each line break.
    const QStringList lines = t.split(QStringLiteral("\r\n"));
    for (const QString &line : lines) {
        if (!line.isEmpty()) {
            const QStringList words = line.split(QLatin1Char(' '));
            for (qsizetype w = 0; w < words.size(); ++w) {
                const QString &word = words.at(w);
                const int length = static_cast<int>(word.size());
                QString result;
                // A plain number is taken as it stands, with its parentheses stripped if it has
                // them; anything else must be an expression with an operator.
                if (IsNumberWord(word)) {
                    result = word;
                    if (result.startsWith(QLatin1Char('(')))
                        result = result.mid(1, result.size() - 2);
                } else {
                    result = ParseExpression(word);
                }
                // Division by zero in any word makes the whole result the infinity text, marked by
                // that one word; spans found earlier are dropped.
                if (result == InfinityText) {
                    retoff = {MathWordSpan{offset, length}};
                    return InfinityText;
                }
                if (!result.isEmpty()) {
                    total += result.toDouble();
                    retoff.append(MathWordSpan{offset, length});
                    counted = true;
                }
                // For "3 (4)\r\n1+1" the spans are {0,1}, {2,3} and {7,3}, and the total is "9".
                offset += length + (w + 1 < words.size() ? 1 : 0);
            }
        }
        offset += 2;
    }
    if (!counted)
        return {};
    // A sum that overflows gives no result and no spans.
    if (!std::isfinite(total)) {
        retoff.clear();
        return {};
    }
    return NumberText(total);
}

void clsMath::AddConstant(const QString &Name, double Value)
{
    // Names are stored in upper case, so lookups ignore case and "pi" collides with PI.
    const QString n = Name.trimmed().toUpper();
    if (n.isEmpty())
        Raise(ErrInvalidConstantName, QStringLiteral("Constant name cannot be null"));
    if (!IsLetter(n.at(0)))
        Raise(ErrInvalidConstantName, QStringLiteral("Constant name must begin with a letter"));
    for (qsizetype i = 1; i < n.size(); ++i) {
        if (!IsNameChar(n.at(i)))
            Raise(ErrInvalidConstantName, QStringLiteral("Invalid constant name"));
    }
    if (ConstantExists(n))
        Raise(ErrConstantExists, QStringLiteral("The constant already exists"));
    if (IsFunctionName(n))
        Raise(ErrReservedWord, QStringLiteral("The name is a reserved word"));
    Constants.insert(n, Value);
}

void clsMath::RemoveConstant(const QString &Name)
{
    // PI and E can be removed like any added constant.
    const QString n = Name.trimmed().toUpper();
    if (!ConstantExists(n))
        Raise(ErrNoConstant,
              QStringLiteral("Constant name ") + n + QStringLiteral(" does not exist"));
    Constants.remove(n);
}

clsMath &Calculator()
{
    // Created on the first call and shared by every caller, together with its expression state and
    // lastError.
    static clsMath calculator;
    return calculator;
}
