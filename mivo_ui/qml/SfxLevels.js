.pragma library

// Level scale of the sound-effect sliders: a position p stands for
// 25 * ln(p) dB, from -80 dB (e^(-80/25)) to 0 dB.
const sliderBottom = 0.04076220398
const sliderMark = 0.7866278611

function levelDb(position) {
    return 25 * Math.log(position)
}

function gain(position) {
    return Math.pow(10, levelDb(position) / 20)
}

function positionForLevel(db) {
    return Math.exp(db / 25)
}

// Seconds as typed ("1.5", " 2.5 s") to whole milliseconds, read the way
// parseFloat reads; no number gives 0. Huge values stop at the int range
// instead of wrapping in the int signal argument.
function fadeMilliseconds(text) {
    const seconds = parseFloat(text)
    if (isNaN(seconds))
        return 0
    const ms = Math.trunc(seconds * 1000)
    return Math.max(-2147483648, Math.min(2147483647, ms))
}
