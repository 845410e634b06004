#pragma once

#include "core/day_rules.h"
#include "labels/translate.h"

namespace tavix::test {

/// Sets the process-wide language and first day of the week for as long as it lives.
class Conventions {
public:
    explicit Conventions(Language language, Weekday first_day = Weekday::Monday)
    {
        labels::set_current_language(language);
        core::set_first_day_of_week(first_day);
    }

    Conventions(const Conventions&) = delete;
    Conventions& operator=(const Conventions&) = delete;

    ~Conventions()
    {
        labels::set_current_language(m_language);
        core::set_first_day_of_week(m_first_day);
    }

private:
    Language m_language = labels::current_language();
    Weekday m_first_day = core::first_day_of_week();
};

} // namespace tavix::test
