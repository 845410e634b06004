#pragma once

#include <atk/atk.h>

#include <string>

namespace tavix::desktop {

/// Has the object tell assistive technology that it speaks this language (a code such as "de" or
/// "pt-BR"), so that a reader takes that language's voice and rules for its name. Left alone, ATK
/// gives every object the process's locale, which is the PC's, not the program's.
void set_object_language(AtkObject* object, const std::string& code);

} // namespace tavix::desktop
