#pragma once
// Fields of the settings object and the page record are public F-prefixed
// members, each with the property pair Name() / SetName(value) that the rest
// of the program uses.
#define VELMARO_PROPERTY(Type, Name)                      \
    Type F##Name{};                                       \
    const Type& Name() const { return F##Name; }          \
    void Set##Name(const Type& value) { F##Name = value; }

// A field whose property has another name than the field without its F.
#define VELMARO_PROPERTY_AS(Type, Field, Property)        \
    Type Field{};                                         \
    const Type& Property() const { return Field; }        \
    void Set##Property(const Type& value) { Field = value; }

// An owned object: reachable by reference, never replaced.
#define VELMARO_OWNED(Type, Name)                         \
    Type F##Name{};                                       \
    Type& Name() { return F##Name; }                      \
    const Type& Name() const { return F##Name; }
