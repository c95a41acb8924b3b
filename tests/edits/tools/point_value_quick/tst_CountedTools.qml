import QtQuick
import QtTest
import com.quillmere.mivo_ui
import com.quillmere.musical_ui

// Numbers as the desktop's language writes them, in the number reader and
// writer every field uses and in the four counted tools (repeat, vamp,
// transpose, tempo scale), which share one check: read, refuse, hold to the
// limits. Each case runs in a table of locales against Qt's own numbers.
Item {
    id: top
    width: 400
    height: 300

    ListModel {
        id: bars
        ListElement { bar: "1" }
        ListElement { bar: "2" }
        ListElement { bar: "3" }
    }

    Component { id: repeatComponent; RepeatTool {} }
    Component { id: vampComponent; VampTool {} }
    Component { id: transposeComponent; TransposeTool {} }
    Component { id: tempoComponent; TempoTool {} }

    SignalSpy {
        id: spy
    }

    TestCase {
        name: "CountedTools"
        when: windowShown

        readonly property var localeNames: ["C", "de_DE", "fr_FR", "ar_EG", "fa_IR"]
        readonly property string nines: "9".repeat(400)

        function localeTable() {
            return localeNames.map((name) => ({ tag: name, locale: name }))
        }

        // ---- the reader and writer

        function test_writesAsQtWrites_data() { return localeTable() }

        // `text` without the direction marks a right-to-left locale writes
        // around its signs: the window reads left to right.
        function withoutMarks(text) {
            return text.replace(/[\u061C\u200E\u200F\u202A-\u202E\u2066-\u2069]/g, "")
        }

        // Qt's text as the window writes it.
        function qtWrites(number, locale, places) {
            return withoutMarks(Number(number).toLocaleString(locale, "f", places))
        }

        function test_writesAsQtWrites(data) {
            const locale = Qt.locale(data.locale)
            // Trailing zeros are left off: each number with the places it needs.
            for (const [number, places] of [[87.5, 1], [-6.5, 1], [0.77, 2], [200, 0], [0, 0], [-3, 0]])
                compare(NumberText.write(number, locale, 2), qtWrites(number, locale, places), String(number))
            compare(NumberText.fixed(-12.5, locale, 1), qtWrites(-12.5, locale, 1))
            // A level just below zero shows as zero, without a sign.
            compare(NumberText.fixed(-0.04, locale, 1), qtWrites(0, locale, 1))
            compare(NumberText.localized("-12.500", locale), qtWrites(-12.5, locale, 3))
            compare(NumberText.localized("∞", locale), "∞")
            compare(NumberText.signed(2, locale, 0), NumberText.windowSign(locale.positiveSign) + qtWrites(2, locale, 0))
            compare(NumberText.signed(0, locale, 0), NumberText.windowSign(locale.positiveSign) + qtWrites(0, locale, 0))
            compare(NumberText.signed(-3, locale, 0), qtWrites(-3, locale, 0))
        }

        // A negative number starts with its minus sign, bare of direction
        // marks, so that a label reads it first: Egyptian Arabic's "؜-" would
        // turn "-٠٫١ dB" into "dB ٠٫١-". The percent sign is the locale's.
        function test_signsAreTheLocalesWithoutDirectionMarks() {
            const arabic = Qt.locale("ar_EG")
            compare(NumberText.fixed(-0.1, arabic, 1), "-\u0660\u066B\u0661")
            compare(NumberText.write(-2, arabic, 0), "-\u0662")
            compare(NumberText.signed(2, arabic, 0), "+\u0662")
            compare(NumberText.write(87.5, arabic, 2) + NumberText.percentSign(arabic), "\u0668\u0667\u066B\u0665\u066A")
            compare(NumberText.percentSign(Qt.locale("de_DE")), "%")
            // Persian writes a true minus sign, which stays.
            compare(NumberText.write(-2, Qt.locale("fa_IR"), 0), "\u2212\u06F2")
            // Read back, with the marks or without.
            compare(NumberText.read("-\u0660\u066B\u0661", arabic), -0.1)
            compare(NumberText.read(Number(-0.1).toLocaleString(arabic, "f", 1), arabic), -0.1)
        }

        function test_readsWhatQtWrites_data() { return localeTable() }

        function test_readsWhatQtWrites(data) {
            const locale = Qt.locale(data.locale)
            for (const number of [87.5, -6.25, 2, 0]) {
                const text = Number(number).toLocaleString(locale, "f", 2)
                compare(NumberText.read(text, locale), number, text)
                // Qt 6.4's own reader refuses the negative numbers Qt writes in
                // Arabic and Persian (the sign carries a direction mark).
                if (number >= 0)
                    compare(NumberText.read(text, locale), Number.fromLocaleString(locale, text), text)
                compare(NumberText.read(NumberText.write(number, locale, 2), locale), number)
            }
            // Latin digits with the locale's decimal point: what a keyboard without
            // the locale's own digits types.
            compare(NumberText.read("87" + locale.decimalPoint + "5", locale), 87.5)
            compare(NumberText.readWhole(Number(3).toLocaleString(locale, "f", 0), locale), 3)
            verify(isNaN(NumberText.readWhole(Number(2.5).toLocaleString(locale, "f", 1), locale)))
            // Group separators are never taken: "1.500" is ambiguous.
            const grouped = Number(1500).toLocaleString(locale, "f", 0)
            if (grouped.length > 4)
                verify(isNaN(NumberText.read(grouped, locale)), grouped)
            verify(isNaN(NumberText.read("fast", locale)))
            compare(NumberText.read(nines, locale), Infinity)
        }

        // Where the locale's digits are not Latin, a Latin keyboard's "87.5" is
        // taken beside the locale's own "٨٧٫٥"; where they are, "." is only
        // taken as the locale's decimal point ("87.5" is no number in German).
        function test_aLatinDecimalIsTakenWhereTheDigitsAreNotLatin_data() { return localeTable() }

        function test_aLatinDecimalIsTakenWhereTheDigitsAreNotLatin(data) {
            const locale = Qt.locale(data.locale)
            const latinDigits = locale.zeroDigit === "0"
            const taken = !latinDigits || locale.decimalPoint === "."
            if (taken)
                compare(NumberText.read("87.5", locale), 87.5)
            else
                verify(isNaN(NumberText.read("87.5", locale)))
            const tool = makeTool(tempoComponent, "createTempoRequest", data.locale)
            type(tool, "87.5")
            compare(tool.inputMessage === "", taken, tool.inputMessage)
            if (!taken)
                return
            // Shown back in the locale's own digits and decimal sign.
            compare(tool.value, Number(87.5).toLocaleString(locale, "f", 1))
            findChild(tool, "okButton").clicked()
            compare(spy.count, 1)
            compare(spy.signalArguments[0][4], 87.5)
        }

        // ---- the counted tools

        function makeTool(component, requestName, locale) {
            const tool = createTemporaryObject(component, top, { numberLocale: Qt.locale(locale) })
            verify(tool !== null)
            findChild(tool, "inBarInput").model = bars
            findChild(tool, "outBarInput").model = bars
            findChild(tool, "inBeatInput").model = [1, 2, 3, 4]
            findChild(tool, "outBeatInput").model = [1, 2, 3, 4]
            findChild(tool, "outBarInput").currentIndex = 2
            spy.target = null
            spy.signalName = requestName
            spy.target = tool
            spy.clear()
            return tool
        }

        function type(tool, text) {
            const input = findChild(tool, "countInput")
            input.value = text
            input.editingFinished()
        }

        function tools() {
            return [
                { name: "repeat", component: repeatComponent, request: "createRepeatRequest", typed: 3, held: 500 },
                { name: "vamp", component: vampComponent, request: "createVampRequest", typed: 3, held: 500 },
                { name: "transpose", component: transposeComponent, request: "createTransposeRequest", typed: -3,
                  held: 6 },
                { name: "tempo", component: tempoComponent, request: "createTempoRequest", typed: 87.5, held: 200 },
            ]
        }

        function toolTable() {
            const rows = []
            for (const name of localeNames) {
                for (const tool of tools())
                    rows.push({ tag: tool.name + " " + name, locale: name, tool: tool })
            }
            return rows
        }

        // A number typed as the locale writes it is taken and shown so; one
        // above the limits is held to them; OK sends it with the beat numbers.
        function test_aNumberInTheLocalesDigitsIsTaken_data() { return toolTable() }

        function test_aNumberInTheLocalesDigitsIsTaken(data) {
            const locale = Qt.locale(data.locale)
            const decimals = data.tool.typed % 1 === 0 ? 0 : 1
            const tool = makeTool(data.tool.component, data.tool.request, data.locale)
            const typed = Number(data.tool.typed).toLocaleString(locale, "f", decimals)
            type(tool, typed)
            compare(tool.inputMessage, "")
            compare(tool.value, withoutMarks(typed))
            type(tool, Number(1000).toLocaleString(locale, "f", 0).replace(locale.groupSeparator, ""))
            compare(tool.inputMessage, "")
            compare(tool.value, Number(data.tool.held).toLocaleString(locale, "f", 0))
            type(tool, typed)
            findChild(tool, "okButton").clicked()
            compare(spy.count, 1)
            compare(spy.signalArguments[0][1], 1) // in beat
            compare(spy.signalArguments[0][3], 1) // out beat
            compare(spy.signalArguments[0][4], data.tool.typed)
        }

        // A run of 400 nines is too long for any number: refused with a message,
        // the window stays and nothing is sent (held to the limit, it would send a
        // number nobody typed).
        function test_aNumberTooLongIsRefused_data() { return toolTable() }

        function test_aNumberTooLongIsRefused(data) {
            const tool = makeTool(data.tool.component, data.tool.request, data.locale)
            for (const text of [nines, "-" + nines]) {
                type(tool, text)
                compare(tool.value, text)
                verify(tool.inputMessage.startsWith("\"99999999999999999999…\" is too long a number. ")
                       || tool.inputMessage.startsWith("\"-9999999999999999999…\" is too long a number. "),
                       tool.inputMessage)
                findChild(tool, "okButton").clicked()
                compare(spy.count, 0)
                compare(findChild(tool, "inputMessage").text, tool.inputMessage)
            }
        }
    }
}
