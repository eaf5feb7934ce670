# Reading the overlay back from a screenshot with OCR (tesseract). Source this file after
# virtual-desktop.sh, then:
#   rs_text IMAGE            prints every line tesseract reads in IMAGE, over several passes
#   rs_shows_overlay IMAGE MESSAGE
#                            whether IMAGE (one monitor's screenshot) shows the clock at the
#                            current minute or the one before, MESSAGE and the quit line; on
#                            failure prints what was read on standard error
#   rs_reads_overlay IMAGE MESSAGE SHOOT...
#                            the same on a screenshot SHOOT... takes into IMAGE, taken again up
#                            to three times: one reading of a busy machine may miss a line that
#                            is there (text that is not drawn is missed every time)
# The overlay draws light text over a dimmed, blurred picture of the desktop: one threshold does
# not fit the bright clock and the faint quit line alike, so each pass prepares the picture
# differently and the passes' lines are taken together. Text that is not drawn is read by none.

rs_text() {  # IMAGE
    local image="$1" pass prepared
    prepared="$(mktemp --suffix=.png)"
    # Thickened or halved, the clock's thin strokes read better: a 6 can otherwise pass for a 0.
    for pass in "" "-resize 200%" "-threshold 38% -resize 200%" "-level 10%,50% -resize 200%" \
        "-level 0%,40% -resize 200%" "-morphology Dilate Disk:1" "-resize 50%"; do
        # shellcheck disable=SC2086 # a pass is several options
        convert "$image" -colorspace gray $pass -negate "$prepared" 2>/dev/null || continue
        tesseract "$prepared" - --psm 11 2>/dev/null
    done | grep -v '^[[:space:]]*$'
    rm -f "$prepared"
}

# The clock as OCR may read it: the colon can come out as a full stop or a degree sign, and a
# thin digit as the letter it resembles (0 as O, 1 as l); never as another digit.
rs_clock_pattern() {  # EPOCH-SECONDS
    local hour minute
    hour="$(date -d "@$1" +%H | rs_digit_classes)"
    minute="$(date -d "@$1" +%M | rs_digit_classes)"
    printf '%s[:.;,°]?%s' "$hour" "$minute"
}
rs_digit_classes() {
    sed -e 's/0/[0OoQD]/g' -e 's/1/[1Il|]/g' -e 's/2/[2Z]/g' -e 's/5/[5S]/g' -e 's/8/[8B]/g'
}

rs_shows_overlay() {  # IMAGE MESSAGE
    local text now missing=()
    vd_require tesseract:tesseract-ocr convert:imagemagick || return 1
    now="$(date +%s)"
    text="$(rs_text "$1")"
    grep -qE "$(rs_clock_pattern "$now")|$(rs_clock_pattern $((now - 60)))" <<<"$text" ||
        missing+=("the clock $(date -d "@$now" +%H:%M)")
    grep -qF -- "$2" <<<"$text" || missing+=("the message \"$2\"")
    grep -qE 'Stuck\? Press .* to quit Vesperlock' <<<"$text" || missing+=("the quit line")
    if [ "${#missing[@]}" -gt 0 ]; then
        {
            printf '  not read in %s: %s\n' "$1" "$(IFS=,; echo "${missing[*]}")"
            printf '  read: %s\n' "$(tr '\n' '|' <<<"$text")"
        } >&2
        return 1
    fi
}

rs_reads_overlay() {  # IMAGE MESSAGE SHOOT...
    local image="$1" message="$2" attempt
    shift 2
    for attempt in 1 2 3; do
        "$@" && rs_shows_overlay "$image" "$message" && return 0
        echo "  (reading $attempt of 3)" >&2
        sleep 1
    done
    return 1
}
