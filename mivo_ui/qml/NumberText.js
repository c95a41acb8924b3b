.pragma library

// Numbers as people type and read them in the window: the digits, the decimal
// point and the minus sign are the locale's ("87,5" in German, "٨٧٫٥" in
// Egyptian Arabic), and a text is taken only when all of it is the number.
// Group separators are not taken either: "1.500" in a German field would be
// fifteen hundred to one reader and one and a half to another. Latin digits are
// read in every locale: they are what a keyboard without the locale's own types,
// and where the locale's digits are not Latin such a keyboard writes the decimal
// point "." as well ("87.5" beside "٨٧٫٥"). Every number the window shows is
// written here or in the controllers' WindowNumbers, in the same digits.

function escaped(text) {
    return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")
}

// The marks that set the direction of a run of text: a right-to-left locale
// writes them around its signs, and a user may or may not type them.
const directionMarks = /[\u061C\u200E\u200F\u202A-\u202E\u2066-\u2069]/g

function zeroOf(locale) {
    const zero = String(locale.zeroDigit)
    return zero === "" ? 0x30 : zero.codePointAt(0)
}

// `text` with the locale's digits as Latin ones.
function latinDigits(text, locale) {
    const zero = zeroOf(locale)
    if (zero === 0x30)
        return text
    let latin = ""
    for (const character of text) {
        const offset = character.codePointAt(0) - zero
        latin += offset >= 0 && offset <= 9 ? String(offset) : character
    }
    return latin
}

// `text` with its Latin digits as the locale's.
function localeDigits(text, locale) {
    const zero = zeroOf(locale)
    return zero === 0x30 ? text : text.replace(/[0-9]/g, (digit) => String.fromCodePoint(zero + Number(digit)))
}

// The locale's sign `sign` as the window writes it: without the direction
// marks a right-to-left locale writes around it (Egyptian Arabic's minus is a
// right-to-left mark and "-"). The window reads left to right, and such a mark
// would turn a label that starts with a number right to left and put its
// minus sign last ("dB ٠٫١-").
function windowSign(sign) {
    return String(sign).replace(directionMarks, "")
}

// A number written the C way ("-12.500") as the locale writes it.
function fromC(text, locale) {
    let written = localeDigits(text, locale).replace(".", locale.decimalPoint)
    if (written.startsWith("-"))
        written = windowSign(locale.negativeSign) + written.substring(1)
    else if (written.startsWith("+"))
        written = windowSign(locale.positiveSign) + written.substring(1)
    return written
}

// The number `text` shows in `locale` (a Qt.locale()), or NaN: blanks around
// it, an optional sign, digits with at most one decimal point among them. A
// number too long for a double (a run of 400 nines) reads as ±Infinity: it is
// a number, but none a field can take (`take` refuses it).
function read(text, locale) {
    let plain = String(text).replace(directionMarks, "").trim()
    const negative = String(locale.negativeSign).replace(directionMarks, "")
    const positive = String(locale.positiveSign).replace(directionMarks, "")
    if (negative !== "" && negative !== "-" && plain.startsWith(negative))
        plain = "-" + plain.substring(negative.length)
    else if (plain.startsWith("\u2212"))
        plain = "-" + plain.substring(1)
    else if (positive !== "" && positive !== "+" && plain.startsWith(positive))
        plain = "+" + plain.substring(positive.length)
    plain = latinDigits(plain, locale)
    let point = escaped(locale.decimalPoint)
    if (zeroOf(locale) !== 0x30)
        point = "(?:" + point + "|\\.)"
    const match = new RegExp("^([+-]?)([0-9]*)(?:" + point + "([0-9]*))?$").exec(plain)
    if (!match || (match[2] === "" && (match[3] === undefined || match[3] === "")))
        return NaN
    return Number(match[1] + (match[2] === "" ? "0" : match[2]) + "." + (match[3] || "0"))
}

// The whole number `text` shows ("2", "+2", "2,0" in German), or NaN; ±Infinity
// as `read` gives it.
function readWhole(text, locale) {
    const number = read(text, locale)
    return Number.isInteger(number) || !isFinite(number) && !isNaN(number) ? number : NaN
}

// `number` written with at most `decimals` places, trailing zeros left off, as
// the locale writes it ("87,5" in German, "٨٧٫٥" in Egyptian Arabic).
function write(number, locale, decimals) {
    let text = Number(number).toFixed(decimals)
    if (text.indexOf(".") >= 0)
        text = text.replace(/0+$/, "").replace(/\.$/, "")
    if (/^-0*$/.test(text))
        text = "0"
    return fromC(text, locale)
}

// `number` with exactly `decimals` places as the locale writes it ("0,0" in
// German): a level or a scale shown beside a slider.
function fixed(number, locale, decimals) {
    let text = Number(number).toFixed(decimals)
    if (/^-[0.]*$/.test(text))
        text = text.substring(1)
    return fromC(text, locale)
}

// `number` as `write` writes it, with the plus sign where it is not below
// zero ("+2", "+0", "-3").
function signed(number, locale, decimals) {
    const written = write(number, locale, decimals)
    return Number(number) >= 0 || written === write(0, locale, 0) ? windowSign(locale.positiveSign) + written
                                                                  : written
}

// The locale's percent sign as the window writes it ("%" in German, "٪" in
// Egyptian Arabic), to follow a number.
function percentSign(locale) {
    return windowSign(locale.percent)
}

// A number written the C way ("12.500", as toFixed writes it) as the locale
// writes it; other text as it is.
function localized(text, locale) {
    const plain = String(text)
    return /^[+-]?\d*\.?\d+$/.test(plain) ? fromC(plain, locale) : plain
}

// `text` as a refusal quotes it: a long one is cut short.
function quoted(text) {
    const shown = String(text).trim()
    return "\"" + (shown.length > 24 ? shown.substring(0, 20) + "…" : shown) + "\""
}

// What a field says when it refuses `text`: that it is not `kind` ("a whole
// number"), then how to fill it in.
function refusal(text, kind, advice) {
    const shown = String(text).trim()
    return (shown === "" ? "" : quoted(shown) + " is not " + kind + ". ") + advice
}

// The one check of a counted field (repeat, vamp, transpose, tempo): `text`
// read in `locale` and held to `field.from` ... `field.to`. Returns
// { number } when taken, { message } when refused. `field` holds:
// - whole: only a whole number is taken (else any number);
// - from, to: the limits a number is held to;
// - advice: how to fill the field in, said after a refusal;
// - words (optional): texts taken as numbers of their own ({ "∞": 0 }).
function take(text, locale, field) {
    const trimmed = String(text).trim()
    if (field.words !== undefined && Object.prototype.hasOwnProperty.call(field.words, trimmed))
        return { number: field.words[trimmed] }
    const number = field.whole ? readWhole(trimmed, locale) : read(trimmed, locale)
    if (isNaN(number))
        return { message: refusal(trimmed, field.whole ? "a whole number" : "a number", field.advice) }
    // Held to the limits it would be a limit the user never typed.
    if (!isFinite(number))
        return { message: quoted(trimmed) + " is too long a number. " + field.advice }
    return { number: Math.min(Math.max(number, field.from), field.to) }
}

// A beat number as a beat list shows it; 0 when it shows none.
function beat(text, locale) {
    const number = readWhole(text, locale)
    return isFinite(number) ? number : 0
}
