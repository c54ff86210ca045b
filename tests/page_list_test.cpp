// The --pages lists: which are well formed, which pages they select, where
// reading may stop, and the pages they ask for past a document's end.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/page_list.h"

TEST(page_list, well_formed_lists_and_what_is_wrong_with_the_others)
{
    struct list_case {
        const char* list;
        const char* problem_holds;  // null: well formed
    } cases[] = {
        {"all", nullptr},
        {"7", nullptr},
        {"2-5", nullptr},
        {"3-", nullptr},
        {"-4", nullptr},
        {"1,3-4,9-", nullptr},
        {"5-5", nullptr},
        {"007", nullptr},
        {"all,2", nullptr},
        {"1000000000", nullptr},
        {"0000000000000000000000000000001", nullptr},
        {"99999999999999999999", "holds the page number 99999999999999999999, more than the 1000000000 pages"},
        {"2-1000000001", "the page number 1000000001,"},
        {"-18446744073709551617", "the page number 18446744073709551617,"},
        {"", "after the = sign"},
        {"0", "from 1"},
        {"0-3", "from 1"},
        {"-0", "from 1"},
        {"3-0", "from 1"},
        {"5-3", "backwards"},
        {"1,", "is not a list"},
        {",1", "is not a list"},
        {"1,,2", "is not a list"},
        {"1 ,2", "is not a list"},
        {"-", "is not a list"},
        {"--3", "is not a list"},
        {"1--3", "is not a list"},
        {"3-4-5", "is not a list"},
        {"ALL", "is not a list"},
        {"alls", "is not a list"},
        {"+3", "is not a list"},
        {"1.5", "is not a list"},
    };
    for (const list_case& c : cases) {
        SCOPED_TRACE(std::string("--pages=") + c.list);
        const char* problem = page_list_problem(c.list);
        if (c.problem_holds == nullptr) {
            EXPECT_EQ(problem, nullptr) << problem;
        } else {
            ASSERT_NE(problem, nullptr);
            EXPECT_NE(std::string(problem).find(c.problem_holds), std::string::npos) << problem;
        }
    }
}

TEST(page_list, a_number_of_any_length_is_named_by_its_first_digits)
{
    std::string digits(10000, '9');
    EXPECT_STREQ(page_list_problem(("3," + digits).c_str()), ("holds the page number " + digits.substr(0, 40) +
                                                              "..., more than the 1000000000 pages a list may "
                                                              "name")
                                                                 .c_str());
}

TEST(page_list, selects_each_page_once_and_says_where_reading_may_stop)
{
    struct selection_case {
        const char* list;
        std::vector<long> selected;  // of pages 1 to 12
        long last;                   // 0: every page from some page on
    } cases[] = {
        {"all", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 0},
        {"3", {3}, 3},
        {"2-4", {2, 3, 4}, 4},
        {"10-", {10, 11, 12}, 0},
        {"-3", {1, 2, 3}, 3},
        {"4,1-2,2,11", {1, 2, 4, 11}, 11},  // in ascending order, each once
        {"9-10,3", {3, 9, 10}, 10},
        {"5,7-", {5, 7, 8, 9, 10, 11, 12}, 0},
    };
    for (const selection_case& c : cases) {
        SCOPED_TRACE(c.list);
        std::vector<long> selected;
        for (long page = 1; page <= 12; page++)
            if (page_is_selected(c.list, page))
                selected.push_back(page);
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(last_selected_page(c.list), c.last);
    }
    EXPECT_TRUE(page_is_selected("1000000000", most_pages));
    EXPECT_EQ(last_selected_page("1000000000"), most_pages);
}

TEST(page_list, pages_asked_for_past_the_end_of_a_document)
{
    struct past_case {
        const char* list;
        long count;
        const char* past;  // null: none
    } cases[] = {
        {"all", 5, nullptr}, {"1-", 5, nullptr}, {"5", 5, nullptr}, {"6", 5, "6"},
        {"3-9", 5, "6-9"},   {"3-6", 5, "6"},    {"8-", 5, "8-"},   {"2,7,9-12,20-", 5, "7,9-12,20-"},
        {"-9", 5, "6-9"},
    };
    for (const past_case& c : cases) {
        SCOPED_TRACE(c.list);
        char out[64];
        bool any = pages_past(c.list, c.count, out, sizeof out);
        EXPECT_EQ(any, c.past != nullptr);
        if (c.past != nullptr) {
            EXPECT_STREQ(out, c.past);
        }
    }
    // A list longer than the room is cut short, and says so.
    std::string many;
    for (int page = 10; page < 200; page += 2)
        many += std::to_string(page) + ",";
    many += "300";
    char out[40];
    ASSERT_TRUE(pages_past(many.c_str(), 5, out, sizeof out));
    std::string shown(out);
    EXPECT_LE(shown.size(), sizeof out - 1);
    EXPECT_EQ(shown.substr(0, 9), "10,12,14,");
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
}
