#pragma once

#include <cstddef>
#include <iosfwd>
#include <sstream>

// The game's one text class: an owned, NUL-terminated byte buffer that is never
// null, deep-copied on every assignment. Bytes compare as unsigned values.
class String
{
public:
    String();
    String(const char* text);
    String(const String& other);
    String(String&& other) noexcept;
    explicit String(const std::ostringstream& stream);
    ~String();

    String& operator=(const String& other);
    String& operator=(String&& other) noexcept;
    String& operator=(const char* text);

    String& operator+=(const String& other);
    String& operator+=(const char* text);

    // The text itself, valid until the next change.
    operator const char*() const { return m_text; }
    const char* c_str() const { return m_text; }

    int Length() const;
    bool IsBlank() const;
    void StripTrailing(char c);

    // One line up to the delimiter (at most 10239 characters; one trailing CR
    // dropped). The stream's state says whether it succeeded.
    void ReadLine(std::istream& in, char delimiter = '\n');
    // One white-space delimited word of at most 1023 characters.
    std::istream& ReadWord(std::istream& in);

    void Write(std::ostream& out) const;
    void WriteWithChar(std::ostream& out, char c) const;

    // Byte-wise three-way comparison, bytes as unsigned values.
    static int Compare(const char* a, const char* b);

private:
    void Assign(const char* text, std::size_t length);

    char* m_text;
};

String operator+(const String& a, const String& b);
String operator+(const String& a, const char* b);
String operator+(const char* a, const String& b);

bool operator==(const String& a, const String& b);
bool operator==(const String& a, const char* b);
bool operator==(const char* a, const String& b);
bool operator!=(const String& a, const String& b);
bool operator!=(const String& a, const char* b);
bool operator!=(const char* a, const String& b);
bool operator<(const String& a, const String& b);
bool operator<(const String& a, const char* b);
bool operator<(const char* a, const String& b);
bool operator<=(const String& a, const String& b);
bool operator<=(const String& a, const char* b);
bool operator<=(const char* a, const String& b);
bool operator>(const String& a, const String& b);
bool operator>(const String& a, const char* b);
bool operator>(const char* a, const String& b);
bool operator>=(const String& a, const String& b);
bool operator>=(const String& a, const char* b);
bool operator>=(const char* a, const String& b);

std::ostream& operator<<(std::ostream& out, const String& s);
