/*
 * Keeps the wording and answer limits of the form's questions in fixed tables and hands them out
 * by section. SectionQuestions gives a view of one table, and SectionOf tells which table follows
 * the general one. FormQuestions joins the same pieces in the order in which RunQuestionnaire asks
 * them, so a change to that order has to be made in both places. QuestionLineHead lays out the
 * text that stands before an answer in the form file.
 */
#include "app/questions.h"

#include "ui/strings.h"

namespace app {

namespace {

// Order matters here: kAbbreviationQuestion is an index into this table, so an entry put in front
// of the second one would make another answer name the form. A limit of 49 also makes AskQuestion
// leave out "Type your ", as for the last entry.
constexpr Question kGeneral[] = {
    {"Handle.", 50},
    {"2 Letter Abbreviation.", 2},
    {"Real Name.", 50},
    {"Other Aliases.", 50},
    {"e-mail.", 50},
    {"Street Address.", 50},
    {"City, State.", 50},
    {"Country.", 50},
    {"ZIPCode.", 50},
    {"Phone Number.", 36},
    {"Current Age.", 2},
    {"Birthdate.", 8},
    {"Current Ocupation.", 40},
    {"Current Machine.", 40},
    {"Past Machines.", 40},
    {"Current Affils.", 50},
    {"Who you know in Quorbel?", 49},
};

constexpr Question kCoder[] = {
    {"Languages you Program.", 49},
    {"Which Compilers do you use?", 49},
    {"Operational Systems you program?", 49},
    {"How many years of Experience", 49},
    {"Did you write BBS Utils?", 49},
    {"Utils you've written in the past.", 49},
    {"Hours/week you can devote to Quorbel?", 49},
    {"Can you provide sources for Qrb?", 49},
    {"What else can you contribute?", 49},
    {"Can you call us at least once a week?", 49},
};

constexpr Question kArtist[] = {
    {"Whatta kind of art do you made [ANSI/ASCII/RIP/VGA]", 49},
    {"Whatta Kind of Ansies do you made?", 49},
    {"Whatta Kind of Gifs do you made?", 49},
    {"How do you define yourself (1-10)", 49},
    {"Can you help our coders with screens?", 49},
};

// Limits of 49 and 50 differ by more than one character of room: "BBS Software." is asked with
// "Type your " in front, "How many nodes." without it.
constexpr Question kDistSite[] = {
    {"Board name.", 36},
    {"NUP, Login Info.", 49},
    {"BBS' Total Storage", 30},
    {"BBS Phone Number.", 36},
    {"BBS Software.", 50},
    {"BBS' Modem type", 50},
    {"How many nodes.", 49},
    {"Online hours.", 49},
    {"How many callers.", 49},
    {"BBS' callers type.", 50},
    {"BBS' type of mail/files.", 50},
    {"BBS' Current Affils.", 50},
    {"BBS' Active Nets.", 50},
    {"Fido Address (if available).", 12},
    {"BBS' User Usage (Calls/Day:Users * 100)", 30},
};

constexpr Question kWriter[] = {
    {"How long you're modeming?", 49},
    {"How long you're writing?", 49},
    {"Whatta kind of texts do you write?", 49},
    {"What's your self-rating (0-10)?", 49},
};

// The form file lines its questions up to end in this column.
constexpr int kQuestionColumn = 40;

}  // namespace

const Question ClosingQuestion = {"Any Additional Comments? Write'em...", 49};

// The spans point into constant tables, so they stay valid for the whole run.
std::span<const Question> SectionQuestions(FormSection section) {
    switch (section) {
        case General:
            return kGeneral;
        case CoderSection:
            return kCoder;
        case ArtistSection:
            return kArtist;
        case DistSiteSection:
            return kDistSite;
        case WriterSection:
            return kWriter;
    }
    return {};
}

FormSection SectionOf(ApplicationKind kind) {
    switch (kind) {
        case Coder:
            return CoderSection;
        case DistSite:
            return DistSiteSection;
        case Artist:
            return ArtistSection;
        case Writer:
            return WriterSection;
        // A cancelled choice has no section of its own and falls through to General, so callers
        // turn it away first, as RunApplication does.
        case Cancelled:
            break;
    }
    return General;
}

// For a coder this gives 17 general questions, 10 of the section and the closing one, 28 in all.
std::vector<Question> FormQuestions(ApplicationKind kind) {
    std::vector<Question> questions(std::begin(kGeneral), std::end(kGeneral));
    const std::span<const Question> section = SectionQuestions(SectionOf(kind));
    questions.insert(questions.end(), section.begin(), section.end());
    questions.push_back(ClosingQuestion);
    return questions;
}

std::string QuestionLineHead(std::string_view question) {
    // "Handle." has 7 characters and gets 33 spaces. The artists' first question has 51, which
    // makes the pad -11, so RepeatString has to accept a negative count.
    const auto pad = static_cast<std::int16_t>(kQuestionColumn - static_cast<int>(question.size()));
    return (ui::RepeatString(pad, " ") + ui::TitleCase(question)).str() + ":   ";
}

}  // namespace app
