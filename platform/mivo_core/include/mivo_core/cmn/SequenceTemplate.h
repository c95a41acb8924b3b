/*
 * Keeps the entries of one kind in a vector, fixed at construction, and supplies the counting,
 * description and listing parts of MIVOSequence, while each concrete sequence supplies Write. Both
 * Describe overloads and the description line of Print go through DescribeSequence, so all of them
 * agree.
 */
#pragma once

#include <kit/CoutBuffer.h>
#include <mivo_core/cmn/MIVOSequence.h>

#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace cmn {

// Entries of one kind T in the order received. T provides the constant
// T::evt_code and T::WriteString(). The binary write is left to the concrete
// sequence.
template <typename T> class SequenceTemplate : public MIVOSequence {
public:
    using value_type = T;
    using const_iterator = typename std::vector<T>::const_iterator;

    SequenceTemplate() = default;
    explicit SequenceTemplate(std::vector<T> entries)
        : entries_(std::move(entries))
    {
    }

    unsigned char GetEventCode() const override { return T::evt_code; }
    // Redeclared pure, so the class stays abstract and every concrete sequence must write its own
    // binary form.
    void Write(std::ostream& out) const override = 0;
    std::size_t GetEventCount() const override { return entries_.size(); }
    void Describe(kit::CoutBuffer& out) const override
    {
        out << DescribeSequence(GetEventCode(), GetEventCount());
    }
    void Describe(std::ostream& out) const override
    {
        out << DescribeSequence(GetEventCode(), GetEventCount());
    }
    void Print(kit::CoutBuffer& out, int indent) const override { out << Listing(indent); }
    void Print(std::ostream& out, int indent) const override { out << Listing(indent); }
    ~SequenceTemplate() override = default;

    const std::vector<T>& GetEntries() const { return entries_; }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const T& operator[](std::size_t i) const { return entries_[i]; }

protected:
    // Builds the text in full before writing, so both Print overloads give the same characters.
    // With indent 1 and two entries, one tab comes before the description and two tabs before each
    // entry.
    std::string Listing(int indent) const
    {
        std::ostringstream text;
        // A negative indent gives no tabs, where casting it to size_t would ask for a huge string.
        const std::string tabs(indent > 0 ? static_cast<std::size_t>(indent) : 0u, '\t');
        text << tabs << DescribeSequence(GetEventCode(), GetEventCount()) << '\n';
        for (const T& entry : entries_) {
            text << tabs << '\t' << entry.WriteString() << '\n';
        }
        return text.str();
    }

    // Protected, so subclasses can read the entries directly.
    std::vector<T> entries_;
};

} // namespace cmn
