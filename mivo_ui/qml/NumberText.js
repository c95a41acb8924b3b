.pragma library

// Numbers as people type and read them in the number fields: the decimal point
// is the locale's (a comma in German), and a text is taken only when all of it
// is the number. Group separators are not taken either: "1.500" in a German
// field would be fifteen hundred to one reader and one and a half to another.

function escaped(text) {
    return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")
}

// The number `text` shows in `locale` (a Qt.locale()), or NaN: blanks around
// it, an optional sign, digits with at most one decimal point among them.
function read(text, locale) {
    const point = escaped(locale.decimalPoint)
    const match = new RegExp("^([+-]?)(\\d*)(?:" + point + "(\\d*))?$").exec(String(text).trim())
    if (!match || (match[2] === "" && (match[3] === undefined || match[3] === "")))
        return NaN
    return Number(match[1] + (match[2] === "" ? "0" : match[2]) + "." + (match[3] || "0"))
}

// The whole number `text` shows ("2", "+2", "2,0" in German), or NaN.
function readWhole(text, locale) {
    const number = read(text, locale)
    return Number.isInteger(number) ? number : NaN
}

// `number` written with at most `decimals` places, trailing zeros left off, with
// the locale's decimal point ("87,5" in German).
function write(number, locale, decimals) {
    let text = Number(number).toFixed(decimals)
    if (text.indexOf(".") >= 0)
        text = text.replace(/0+$/, "").replace(/\.$/, "")
    if (text === "-0")
        text = "0"
    return text.replace(".", locale.decimalPoint)
}

// A number written the C way ("12.500", as toFixed writes it) with the locale's
// decimal point; other text as it is.
function localized(text, locale) {
    const plain = String(text)
    return /^[+-]?\d*\.\d+$/.test(plain) ? plain.replace(".", locale.decimalPoint) : plain
}

// What a field says when it refuses `text`: that it is not `kind` ("a whole
// number"), then how to fill it in.
function refusal(text, kind, advice) {
    const shown = String(text).trim()
    return (shown === "" ? "" : "\"" + shown + "\" is not " + kind + ". ") + advice
}
