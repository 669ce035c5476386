/*
 * Builds action bytecode by appending to one byte vector, each call returning the writer so that
 * calls chain. Actions with data go through Record, which adds the code and length; jumps leave a
 * zero offset and a fixup behind. Finish patches the offsets into a copy, so a writer can be
 * finished more than once or extended afterwards. Functions, with and try blocks embed the
 * finished code of another writer, whose labels are its own: a jump cannot reach a label outside
 * its body.
 */
#include "movie/format/action_writer.h"

#include <cstring>

namespace movie {

namespace {

// Low byte first: 0x1234 is stored as 34 12.
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xff));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutString(std::vector<uint8_t>& out, const std::string& s) {
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
}

}  // namespace

// The length counts the data alone, not the code byte or itself, and has 16 bits, so the data must
// stay within 65535 bytes.
ActionWriter& ActionWriter::Record(uint8_t code, const std::vector<uint8_t>& data) {
    code_.push_back(code);
    PutU16(code_, static_cast<uint16_t>(data.size()));
    code_.insert(code_.end(), data.begin(), data.end());
    return *this;
}

// For actions without data, which have codes below 0x80 and no length field; from 0x80 up a length
// must follow, as Record writes it.
ActionWriter& ActionWriter::Op(uint8_t code) {
    code_.push_back(code);
    return *this;
}

ActionWriter& ActionWriter::Push(const std::vector<PushValue>& values) {
    std::vector<uint8_t> data;
    for (const auto& v : values) {
        if (const auto* s = std::get_if<std::string>(&v)) {
            // A type byte goes before each value, so values of different types can share one
            // action.
            data.push_back(0);
            PutString(data, *s);
        } else if (const auto* d = std::get_if<double>(&v)) {
            // Doubles are stored high word first, each word little-endian.
            uint64_t bits;
            std::memcpy(&bits, d, 8);
            data.push_back(6);
            // 1.0 is 0x3ff0000000000000, so its bytes come out as 00 00 f0 3f 00 00 00 00.
            for (int shift : {32, 40, 48, 56, 0, 8, 16, 24})
                data.push_back(static_cast<uint8_t>(bits >> shift));
        } else if (const auto* b = std::get_if<bool>(&v)) {
            data.push_back(5);
            data.push_back(*b ? 1 : 0);
        } else if (std::holds_alternative<Null>(v)) {
            data.push_back(2);
        } else if (std::holds_alternative<Undefined>(v)) {
            data.push_back(3);
        } else if (const auto* r = std::get_if<Register>(&v)) {
            data.push_back(4);
            data.push_back(r->index);
        } else if (const auto* c = std::get_if<Constant>(&v)) {
            // The two-byte index form is used for small indices too, so one case covers the whole
            // pool.
            data.push_back(9);
            PutU16(data, c->index);
        }
    }
    return Record(0x96, data);
}

ActionWriter& ActionWriter::ConstantPool(const std::vector<std::string>& strings) {
    std::vector<uint8_t> data;
    PutU16(data, static_cast<uint16_t>(strings.size()));
    for (const auto& s : strings) PutString(data, s);
    return Record(0x88, data);
}

ActionWriter& ActionWriter::StoreRegister(uint8_t index) {
    return Record(0x87, {index});
}

ActionWriter& ActionWriter::GotoFrame(uint16_t frame) {
    std::vector<uint8_t> data;
    PutU16(data, frame);
    return Record(0x81, data);
}

ActionWriter& ActionWriter::GetUrl(const std::string& url, const std::string& target) {
    std::vector<uint8_t> data;
    PutString(data, url);
    PutString(data, target);
    return Record(0x83, data);
}

ActionWriter& ActionWriter::Label(const std::string& name) {
    // A label marks where the next action will start. Using a name again moves it, for earlier
    // jumps as well, since names are looked up only in Finish.
    labels_[name] = code_.size();
    return *this;
}

ActionWriter& ActionWriter::Jump(const std::string& label) {
    // The two zeros hold the place of the offset, as the label may not be defined yet. In an empty
    // writer the jump takes bytes 0 to 4, so the fixup has at = 3 and after = 5.
    Record(0x99, {0, 0});
    fixups_.push_back({code_.size() - 2, code_.size(), label});
    return *this;
}

ActionWriter& ActionWriter::If(const std::string& label) {
    // Laid out and fixed up as in Jump; at run time the branch is taken only if the value popped
    // from the stack is true.
    Record(0x9d, {0, 0});
    fixups_.push_back({code_.size() - 2, code_.size(), label});
    return *this;
}

ActionWriter& ActionWriter::DefineFunction(const std::string& name,
                                           const std::vector<std::string>& params,
                                           const ActionWriter& body) {
    // The body is finished without an end action because its size, written last in the header,
    // marks where it stops. Its jumps are relative, so they stay right wherever the code is
    // placed.
    const std::vector<uint8_t> code = body.Finish(false);
    std::vector<uint8_t> data;
    PutString(data, name);
    PutU16(data, static_cast<uint16_t>(params.size()));
    for (const auto& p : params) PutString(data, p);
    PutU16(data, static_cast<uint16_t>(code.size()));
    Record(0x9b, data);
    // The body goes in after the record, not into its data: the record's length covers the header
    // alone.
    code_.insert(code_.end(), code.begin(), code.end());
    return *this;
}

ActionWriter& ActionWriter::DefineFunction2(const std::string& name, uint8_t registerCount,
                                            uint16_t flags, const std::vector<Param>& params,
                                            const ActionWriter& body) {
    const std::vector<uint8_t> code = body.Finish(false);
    std::vector<uint8_t> data;
    PutString(data, name);
    PutU16(data, static_cast<uint16_t>(params.size()));
    // Unlike DefineFunction, the header has the register count and flags before the parameters,
    // and each parameter has a register byte before its name.
    data.push_back(registerCount);
    PutU16(data, flags);
    for (const auto& p : params) {
        data.push_back(p.reg);
        PutString(data, p.name);
    }
    PutU16(data, static_cast<uint16_t>(code.size()));
    Record(0x8e, data);
    code_.insert(code_.end(), code.begin(), code.end());
    return *this;
}

ActionWriter& ActionWriter::With(const ActionWriter& body) {
    const std::vector<uint8_t> code = body.Finish(false);
    std::vector<uint8_t> data;
    // The record's only data is the size of the block that follows it.
    PutU16(data, static_cast<uint16_t>(code.size()));
    Record(0x94, data);
    code_.insert(code_.end(), code.begin(), code.end());
    return *this;
}

ActionWriter& ActionWriter::TryCatch(const ActionWriter& body, const std::string& name,
                                     const ActionWriter& handler) {
    std::vector<uint8_t> tryCode = body.Finish(false);
    const std::vector<uint8_t> catchCode = handler.Finish(false);
    // The try block ends by jumping over the catch block.
    tryCode.push_back(0x99);
    // The jump is five bytes long and belongs to the try block, so it is added before that block's
    // size is taken. A 10-byte body with a 4-byte handler gives a try size of 15 and a jump offset
    // of 4.
    PutU16(tryCode, 2);
    PutU16(tryCode, static_cast<uint16_t>(catchCode.size()));
    std::vector<uint8_t> data;
    data.push_back(1);  // a catch block, caught into a named variable
    PutU16(data, static_cast<uint16_t>(tryCode.size()));
    PutU16(data, static_cast<uint16_t>(catchCode.size()));
    // The third size is that of a finally block, which is not written here.
    PutU16(data, 0);
    PutString(data, name);
    Record(0x8f, data);
    code_.insert(code_.end(), tryCode.begin(), tryCode.end());
    code_.insert(code_.end(), catchCode.begin(), catchCode.end());
    return *this;
}

// The bytes get no length and no fixups, but they do count towards the positions of later labels.
ActionWriter& ActionWriter::Raw(const std::vector<uint8_t>& bytes) {
    code_.insert(code_.end(), bytes.begin(), bytes.end());
    return *this;
}

std::vector<uint8_t> ActionWriter::Finish(bool withEnd) const {
    std::vector<uint8_t> out = code_;
    for (const Fixup& f : fixups_) {
        auto it = labels_.find(f.label);
        // A label that was never defined resolves to the position after the jump, giving offset 0,
        // so execution simply goes on with the next action.
        const size_t target = it == labels_.end() ? f.after : it->second;
        // Offsets are signed and count from the end of the jump: a jump at the start of the code
        // back to a label at 0 has after = 5, so -5, stored as fb ff. The distance must fit in 16
        // bits.
        const auto offset = static_cast<int16_t>(static_cast<int64_t>(target) -
                                                 static_cast<int64_t>(f.after));
        out[f.at] = static_cast<uint8_t>(static_cast<uint16_t>(offset) & 0xff);
        out[f.at + 1] = static_cast<uint8_t>(static_cast<uint16_t>(offset) >> 8);
    }
    if (withEnd) out.push_back(0);
    return out;
}

}  // namespace movie
