/*
 * Writes a compiled filter and its element hiding as one run of bytes, and reads such bytes back.
 * Reader copies the arrays out in the order serialize wrote them, and deserialize then checks
 * offsets, groups and order before anything follows them. What can be derived, such as the slots,
 * the compiled expressions and the generic sheet, is made again after those checks. Bytes that
 * fail at any step give nullopt, not a partly filled filter.
 */
#include "protection/compiled_filter.h"

#include <cstring>
#include <type_traits>

// The flat arrays as they lie in memory, each after its length. The rules are
// in index order already, so the index is rebuilt on loading in one pass,
// which keeps the file small.
namespace {

constexpr std::uint32_t magic = 0x544E4C46;  // "TNLF"
// Raise this when a stored struct, the order of the arrays, or the numbering of groups, flags or
// types changes. The tokens are stored too, so a change to how they are hashed or chosen also
// needs a new number, or old rules would be filed where no request looks.
constexpr std::uint32_t layout_version = 6;

template <typename T>
void append(QByteArray &bytes, const T *items, std::size_t count)
{
    static_assert(std::is_trivially_copyable<T>::value, "stored as bytes");
    // The length counts items, not bytes; Reader::items relies on that.
    const std::uint32_t stored = std::uint32_t(count);
    bytes.append(reinterpret_cast<const char *>(&stored), sizeof stored);
    bytes.append(reinterpret_cast<const char *>(items), int(count * sizeof(T)));
}

template <typename T>
void append(QByteArray &bytes, const std::vector<T> &items)
{
    append(bytes, items.data(), items.size());
}

class Reader
{
public:
    Reader(const char *data, std::size_t size) : data_(data), left_(size) {}

    bool word(std::uint32_t &value) { return take(&value, sizeof value); }

    // Into a vector or a string.
    template <typename Items>
    bool items(Items &out)
    {
        using T = typename Items::value_type;
        std::uint32_t count = 0;
        // Dividing what is left avoids an overflowing product and refuses a damaged count before
        // memory is taken for it: with 10 bytes left, 4-byte items allow a count of 2, and 3
        // fails.
        if (!word(count) || std::size_t(count) > left_ / sizeof(T))
            return false;
        out.resize(count);
        return take(out.data(), count * sizeof(T));
    }

    bool done() const { return left_ == 0; }

private:
    bool take(void *out, std::size_t size)
    {
        if (size > left_)
            return false;
        // An empty vector's data may be null, which memcpy must never get.
        if (size > 0)
            std::memcpy(out, data_, size);
        data_ += size;
        left_ -= size;
        return true;
    }

    const char *data_;
    std::size_t left_;
};

}  // namespace

QByteArray CompiledFilter::serialize() const
{
    // deserialize must read these arrays in exactly this order, as nothing in the bytes names
    // them.
    QByteArray bytes;
    bytes.append(reinterpret_cast<const char *>(&magic), sizeof magic);
    bytes.append(reinterpret_cast<const char *>(&layout_version), sizeof layout_version);
    append(bytes, rules_);
    append(bytes, strings_.data(), strings_.size());
    append(bytes, domains_);
    append(bytes, hiding_.strings_.data(), hiding_.strings_.size());
    append(bytes, hiding_.selectors_);
    append(bytes, hiding_.is_generic_);
    append(bytes, hiding_.sites_);
    append(bytes, hiding_.entries_);
    return bytes;
}

std::optional<CompiledFilter> CompiledFilter::deserialize(const char *data, std::size_t size)
{
    Reader reader(data, size);
    std::uint32_t mark = 0;
    std::uint32_t version = 0;
    CompiledFilter filter;
    if (!reader.word(mark) || mark != magic || !reader.word(version) || version != layout_version
        || !reader.items(filter.rules_) || !reader.items(filter.strings_) || !reader.items(filter.domains_))
        return std::nullopt;
    ElementHiding &hiding = filter.hiding_;
    // consistent() has to pass before make_generic_sheet runs, because the sheet is built by
    // following the stored selector offsets. done() also refuses bytes left over at the end.
    if (!reader.items(hiding.strings_) || !reader.items(hiding.selectors_) || !reader.items(hiding.is_generic_)
        || !reader.items(hiding.sites_) || !reader.items(hiding.entries_) || !reader.done() || !hiding.consistent())
        return std::nullopt;
    hiding.make_generic_sheet();
    // A damaged file must not send a lookup outside the arrays.
    const auto inside = [&](std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
        // Subtracting cannot wrap as offset + length might: offset 90 and length 20 in a size of
        // 100 fail because 20 is more than 10.
        return offset <= size && length <= size - offset;
    };
    for (const Rule &rule : filter.rules_) {
        if (!inside(rule.pattern_offset, rule.pattern_length, filter.strings_.size())
            || !inside(rule.domains_offset, std::uint64_t(rule.include_count) + rule.exclude_count, filter.domains_.size())
            || !inside(rule.extra_offset, rule.extra_length, filter.strings_.size())
            || rule.group >= group_count)
            return std::nullopt;
    }
    for (const Text &domain : filter.domains_) {
        if (!inside(domain.offset, domain.length, filter.strings_.size()))
            return std::nullopt;
    }
    if (!filter.build_index() || !filter.compile_regexes())
        return std::nullopt;
    return filter;
}
