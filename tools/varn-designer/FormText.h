// Form texts as the designer keeps them: a text split into its object blocks and their
// property entries, and the writer that stores a form as the file it came from would.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "platform/core/SysUtils.h"

namespace designer {

using platform::String;

// One "Name = value" entry of an object block, with the lines of its value (a list or a
// collection spans several), exactly as written.
struct TPropertyEntry {
    String Name;
    std::vector<String> Lines;
};

// One "object Name: Class" block: its header line, its property entries in their order,
// then the objects written inside it.
struct TObjectBlock {
    String Name;
    String ClassName;
    String Header;
    String Indent;
    std::vector<TPropertyEntry> Properties;
    std::vector<TObjectBlock> Children;

    // The entry of the property Name, or null.
    const TPropertyEntry* FindProperty(const String& Name) const;
};

// Splits a form text into its root block. REQUIRES: Text is a form text the reader took
// (strings never span lines, objects close with "end").
TObjectBlock SplitFormText(const String& Text);

// Every block of a tree, by component name (letter case ignored).
std::map<String, const TObjectBlock*> BlocksByName(const TObjectBlock& Root);

// The value of an entry with the blanks that lead its lines left out, for comparing values
// written at different depths.
String EntryValue(const TPropertyEntry& Entry);

// The default values of a class: the entries of a component of that class just made.
using TDefaultsOf = std::function<const TObjectBlock&(const String& ClassName)>;

// The text that stores a form whose full text (every published property, as WriteFormText
// gives it) is now Current, written as Previous stored it when the form's full text was
// PreviousFull:
//  - objects and their properties follow Current's order and nesting;
//  - a property that Previous stored is stored again, with Previous's spelling when its
//    value has not changed since;
//  - a property that Previous did not store is stored when it changed since PreviousFull,
//    and for an object Previous did not hold, when it differs from its class's default.
// A form text is thus kept byte for byte as long as nothing in it changes.
String StoredFormText(const String& Current, const String& Previous, const String& PreviousFull,
                      const TDefaultsOf& DefaultsOf);

}  // namespace designer
