/*
 * Writes a value whose kind is known only at run time, asking it for one kind after another;
 * arrays and objects lead back into write() for what they hold.
 */
#include "base/json/write.h"

namespace tavix::json::detail {

// as_double() answers for integers too, so it comes last: asked earlier, it would turn the integer
// 3 into a fraction.
void write_value(Writer& writer, const Value& value)
{
    if (const auto* text = value.as_string())
        writer.string(*text);
    else if (const auto* array = value.as_array())
        write(writer, *array);
    else if (const auto* object = value.as_object())
        write_object(writer, *object);
    else if (const auto truth = value.as_bool())
        writer.boolean(*truth);
    else if (const auto integer = value.as_int())
        writer.integer(*integer);
    else if (const auto large = value.as_uint())
        writer.unsigned_integer(*large);
    else if (const auto fraction = value.as_double())
        writer.fraction(*fraction);
    else
        writer.null();
}

void write_object(Writer& writer, const Object& object)
{
    writer.begin_object();
    for (const auto& [key, value] : object)
        write_member(writer, key, value);
    writer.end_object();
}

} // namespace tavix::json::detail
