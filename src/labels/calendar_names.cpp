/*
 * Keeps the weekday and month names of each language in constant tables and hands out views of
 * them. A table lookup goes through `current_name`, which takes the row from the current language
 * and the column from the day or month. Rows therefore stand in the order of `Language`'s values,
 * and weekday columns start at Sunday. A new language needs its row at that same place in each
 * table: a missing last row still compiles and gives empty names. The views point at string
 * literals, so they outlive a change of language but keep the old wording.
 */
#include "labels/calendar_names.h"

#include "core/day_rules.h"
#include "labels/translate.h"

namespace tavix::labels {

namespace {

/// A row of names for each language.
template <std::size_t Count>
using Names = std::array<std::array<std::string_view, Count>, language_codes.size()>;

// clang-format off
constexpr Names<days_per_week> long_weekdays{{
    {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"},
    {"วันอาทิตย์", "วันจันทร์", "วันอังคาร", "วันพุธ", "วันพฤหัสบดี", "วันศุกร์", "วันเสาร์"},
    {"日曜日", "月曜日", "火曜日", "水曜日", "木曜日", "金曜日", "土曜日"},
    {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"},
    {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"},
    {"일요일", "월요일", "화요일", "수요일", "목요일", "금요일", "토요일"},
    {"domingo", "lunes", "martes", "miércoles", "jueves", "viernes", "sábado"},
    {"domingo", "segunda-feira", "terça-feira", "quarta-feira", "quinta-feira", "sexta-feira", "sábado"},
    {"dimanche", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi"},
    {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"},
    {"रविवार", "सोमवार", "मंगलवार", "बुधवार", "गुरुवार", "शुक्रवार", "शनिवार"},
    {"الأحد", "الاثنين", "الثلاثاء", "الأربعاء", "الخميس", "الجمعة", "السبت"},
}};

// The fourth and fifth rows differ in this table alone (周 and 週), so swapping them would show only
// here. Arabic repeats its long names.
constexpr Names<days_per_week> short_weekdays{{
    {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"},
    {"อา.", "จ.", "อ.", "พ.", "พฤ.", "ศ.", "ส."},
    {"日", "月", "火", "水", "木", "金", "土"},
    {"周日", "周一", "周二", "周三", "周四", "周五", "周六"},
    {"週日", "週一", "週二", "週三", "週四", "週五", "週六"},
    {"일", "월", "화", "수", "목", "금", "토"},
    {"dom", "lun", "mar", "mié", "jue", "vie", "sáb"},
    {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"},
    {"dim.", "lun.", "mar.", "mer.", "jeu.", "ven.", "sam."},
    {"So.", "Mo.", "Di.", "Mi.", "Do.", "Fr.", "Sa."},
    {"रवि", "सोम", "मंगल", "बुध", "गुरु", "शुक्र", "शनि"},
    {"الأحد", "الاثنين", "الثلاثاء", "الأربعاء", "الخميس", "الجمعة", "السبت"},
}};

// Portuguese keeps three letters, as two would not tell segunda from sexta ("se") or quarta from
// quinta ("qu").
constexpr Names<days_per_week> narrow_weekdays{{
    {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"},
    {"อา", "จ", "อ", "พ", "พฤ", "ศ", "ส"},
    {"日", "月", "火", "水", "木", "金", "土"},
    {"日", "一", "二", "三", "四", "五", "六"},
    {"日", "一", "二", "三", "四", "五", "六"},
    {"일", "월", "화", "수", "목", "금", "토"},
    {"do", "lu", "ma", "mi", "ju", "vi", "sá"},
    {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"},
    {"di", "lu", "ma", "me", "je", "ve", "sa"},
    {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"},
    {"र", "सो", "मं", "बु", "गु", "शु", "श"},
    {"ح", "ن", "ث", "ر", "خ", "ج", "س"},
}};

// Names are cased as inside a sentence ("enero"), so a caller that begins a label with one
// capitalises it itself. The Chinese, Japanese and Korean names already hold the sign for month
// ("1月"), which a date layout must not add again.
constexpr Names<months_per_year> long_months{{
    {"January", "February", "March", "April", "May", "June",
     "July", "August", "September", "October", "November", "December"},
    {"มกราคม", "กุมภาพันธ์", "มีนาคม", "เมษายน", "พฤษภาคม", "มิถุนายน",
     "กรกฎาคม", "สิงหาคม", "กันยายน", "ตุลาคม", "พฤศจิกายน", "ธันวาคม"},
    {"1月", "2月", "3月", "4月", "5月", "6月", "7月", "8月", "9月", "10月", "11月", "12月"},
    {"1月", "2月", "3月", "4月", "5月", "6月", "7月", "8月", "9月", "10月", "11月", "12月"},
    {"1月", "2月", "3月", "4月", "5月", "6月", "7月", "8月", "9月", "10月", "11月", "12月"},
    {"1월", "2월", "3월", "4월", "5월", "6월", "7월", "8월", "9월", "10월", "11월", "12월"},
    {"enero", "febrero", "marzo", "abril", "mayo", "junio",
     "julio", "agosto", "septiembre", "octubre", "noviembre", "diciembre"},
    {"janeiro", "fevereiro", "março", "abril", "maio", "junho",
     "julho", "agosto", "setembro", "outubro", "novembro", "dezembro"},
    {"janvier", "février", "mars", "avril", "mai", "juin",
     "juillet", "août", "septembre", "octobre", "novembre", "décembre"},
    {"Januar", "Februar", "März", "April", "Mai", "Juni",
     "Juli", "August", "September", "Oktober", "November", "Dezember"},
    {"जनवरी", "फ़रवरी", "मार्च", "अप्रैल", "मई", "जून", "जुलाई", "अगस्त", "सितंबर", "अक्तूबर", "नवंबर", "दिसंबर"},
    {"يناير", "فبراير", "مارس", "أبريل", "مايو", "يونيو", "يوليو", "أغسطس", "سبتمبر", "أكتوبر", "نوفمبر", "ديسمبر"},
}};

// Full stops are part of the entries because they vary within a row: "janv." but "mars", "Jan."
// but "Mai". A date layout adds none of its own.
constexpr Names<months_per_year> short_months{{
    {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
    {"ม.ค.", "ก.พ.", "มี.ค.", "เม.ย.", "พ.ค.", "มิ.ย.", "ก.ค.", "ส.ค.", "ก.ย.", "ต.ค.", "พ.ย.", "ธ.ค."},
    {"1月", "2月", "3月", "4月", "5月", "6月", "7月", "8月", "9月", "10月", "11月", "12月"},
    {"1月", "2月", "3月", "4月", "5月", "6月", "7月", "8月", "9月", "10月", "11月", "12月"},
    {"1月", "2月", "3月", "4月", "5月", "6月", "7月", "8月", "9月", "10月", "11月", "12月"},
    {"1월", "2월", "3월", "4월", "5월", "6월", "7월", "8월", "9월", "10월", "11월", "12월"},
    {"ene", "feb", "mar", "abr", "may", "jun", "jul", "ago", "sept", "oct", "nov", "dic"},
    {"jan", "fev", "mar", "abr", "mai", "jun", "jul", "ago", "set", "out", "nov", "dez"},
    {"janv.", "févr.", "mars", "avr.", "mai", "juin", "juil.", "août", "sept.", "oct.", "nov.", "déc."},
    {"Jan.", "Feb.", "März", "Apr.", "Mai", "Juni", "Juli", "Aug.", "Sept.", "Okt.", "Nov.", "Dez."},
    {"जन॰", "फ़र॰", "मार्च", "अप्रैल", "मई", "जून", "जुल॰", "अग॰", "सित॰", "अक्तू॰", "नव॰", "दिस॰"},
    {"يناير", "فبراير", "مارس", "أبريل", "مايو", "يونيو", "يوليو", "أغسطس", "سبتمبر", "أكتوبر", "نوفمبر", "ديسمبر"},
}};
// clang-format on

template <std::size_t Count>
std::string_view current_name(const Names<Count>& names, std::size_t index)
{
    // The remainder keeps the column inside the row: index 12 of the months reads January again
    // instead of going past the end. The row has no such guard, so the language's value must lie
    // below `language_codes.size()`.
    return names[std::to_underlying(current_language())][index % Count];
}

} // namespace

std::string_view weekday_name(Weekday weekday, Length length)
{
    return current_name(length == Length::Long ? long_weekdays : short_weekdays, std::to_underlying(weekday));
}

std::string_view repeating_weekday_name(Weekday weekday)
{
    // Portuguese names days that come back in the plural, with the article that agrees with each ("aos sábados");
    // French gives each its article ("le lundi et le jeudi"), where a bare name would be one day only.
    static constexpr std::array<std::string_view, days_per_week> portuguese{
        "aos domingos", "às segundas", "às terças", "às quartas", "às quintas", "às sextas", "aos sábados"};
    static constexpr std::array<std::string_view, days_per_week> french{
        "le dimanche", "le lundi", "le mardi", "le mercredi", "le jeudi", "le vendredi", "le samedi"};
    // Used on the two local arrays without the remainder that `current_name` takes, so it must be
    // 0 to 6: Tuesday, 2, gives "às terças" or "le mardi".
    const auto index = std::to_underlying(weekday);
    switch (current_language()) {
    case Language::Portuguese: return portuguese[index];
    case Language::French: return french[index];
    default: return weekday_name(weekday);
    }
}

std::string_view weekday_letters(Weekday weekday)
{
    return current_name(narrow_weekdays, std::to_underlying(weekday));
}

std::string_view month_name(int month, Length length)
{
    // Months count from 1 and columns from 0: March, 3, reads column 2. Month 13 would wrap to
    // January rather than fail, so the caller has to keep to 1 to 12.
    return current_name(length == Length::Long ? long_months : short_months, static_cast<std::size_t>(month) - 1);
}

std::array<Weekday, days_per_week> week_days_in_order()
{
    std::array<Weekday, days_per_week> week{};
    auto weekday = core::first_day_of_week();
    // Fills the slots by stepping one day at a time from the first day of the week. With Monday
    // first, the sixth step goes from Saturday to Sunday, so this relies on `Weekday`'s addition
    // wrapping round.
    for (auto& day : week) {
        day = weekday;
        weekday = weekday + 1;
    }
    return week;
}

} // namespace tavix::labels
