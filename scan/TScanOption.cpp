/*
 * Copies SANE option descriptors into TScanOption values and looks options up by name.
 * ScanOptionFrom copies every string and every constraint list into the result, so nothing in it
 * points into the backend's descriptor. Range and word-list numbers pass through ValueOf, which
 * unfixes SANE_TYPE_FIXED words.
 */
#include "TScanOption.h"

namespace {

// Fixed words carry 16 fraction bits, so SANE_FIX(2.5) = 163840 comes back as 2.5; the other types
// are taken as whole numbers.
double ValueOf(SANE_Value_Type type, SANE_Word w) { return type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : double(w); }

// A null name, title or description becomes an empty string, so the copied strings never hold
// null.
std::string Text(const char* s) { return s ? s : ""; }

} // namespace

int TScanOption::Count() const
{
    // Size is in bytes: a 12-byte int array gives 3 values, and a size below one word still counts
    // as one value. Strings count as one, buttons and groups as none.
    if (Type == SANE_TYPE_INT || Type == SANE_TYPE_FIXED || Type == SANE_TYPE_BOOL)
        return Size >= int(sizeof(SANE_Word)) ? Size / int(sizeof(SANE_Word)) : 1;
    return Type == SANE_TYPE_STRING ? 1 : 0;
}

TScanOption ScanOptionFrom(int index, const SANE_Option_Descriptor& d, const std::string& group)
{
    TScanOption o;
    o.Index = index;
    o.Name = Text(d.name);
    o.Title = Text(d.title);
    o.Desc = Text(d.desc);
    o.Group = group;
    o.Type = d.type;
    o.Unit = d.unit;
    o.Size = d.size;
    o.Cap = d.cap;
    o.Constraint = d.constraint_type;
    switch (d.constraint_type) {
    case SANE_CONSTRAINT_RANGE:
        if (d.constraint.range) {
            o.Min = ValueOf(d.type, d.constraint.range->min);
            o.Max = ValueOf(d.type, d.constraint.range->max);
            o.Quant = ValueOf(d.type, d.constraint.range->quant);
        } else {
            // With no range to read, Min, Max and Quant stay 0, so the option is marked
            // unconstrained.
            o.Constraint = SANE_CONSTRAINT_NONE;
        }
        break;
    case SANE_CONSTRAINT_WORD_LIST:
        // The first word is the length of the list.
        if (d.constraint.word_list)
            for (SANE_Int i = 1; i <= d.constraint.word_list[0]; ++i)
                o.Words.push_back(ValueOf(d.type, d.constraint.word_list[i]));
        break;
    case SANE_CONSTRAINT_STRING_LIST:
        if (d.constraint.string_list)
            for (const SANE_String_Const* s = d.constraint.string_list; *s; ++s) o.Strings.push_back(*s);
        break;
    default:
        break;
    }
    return o;
}

const TScanOption* FindScanOption(const std::vector<TScanOption>& options, const std::string& name)
{
    if (name.empty()) return nullptr;
    for (const TScanOption& o : options)
        if (o.Name == name && o.Type != SANE_TYPE_GROUP) return &o;
    return nullptr;
}
