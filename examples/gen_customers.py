#!/usr/bin/env python3
"""Writes customers.csv, the records of the demo application (300 customers).

usage: gen_customers.py [-n N] [--seed S] > customers.csv
The same seed and N give the same file, byte for byte.
"""
import argparse, csv, random, sys

FIRST = ("Anna Ben Carla David Emma Frank Grace Henry Irene Jack Karen Leo Maria Nick Olga Paul "
         "Rita Sam Tina Victor Wendy Yusuf Zoe Brigitte Jos\u00e9 Fran\u00e7ois Ren\u00e9e").split()
LAST = ("Smith Brown Miller Wilson Moore Taylor Anderson Thomas Jackson White Harris Martin "
        "Garcia Clark Lewis Walker Young King Wright Hill Green Baker Nelson O'Neil M\u00fcller").split()
FIRMS = ("Acme Tools|Blue River Foods|Cedar Books|Delta Office Supply|Evergreen Garden|"
         "Fairview Travel|Granite Hardware|Harbor Music|Ironwood Toys|Juniper Health|"
         "Keystone Sports|Lakeside Bakery|Maple & Sons|Northwind Traders|Oak Street Print").split("|")
STREETS = "Main Oak Maple Cedar Pine Elm Lake Hill Park River Church Mill".split()
KINDS = "St. Ave. Road Lane Blvd.".split()
CITIES = [("Springfield", "IL", "627"), ("Riverside", "CA", "925"), ("Fairview", "TN", "370"),
          ("Franklin", "MA", "020"), ("Greenville", "SC", "296"), ("Bristol", "CT", "060"),
          ("Clinton", "IA", "527"), ("Madison", "WI", "537"), ("Georgetown", "TX", "786"),
          ("Salem", "OR", "973"), ("Oakdale", "MN", "551"), ("Ashland", "OR", "975")]
PHRASES = ["Pays on time.", "Prefers calls before noon.", "Asked for the new catalogue.",
           "Orders every quarter.", "Wants invoices by mail.", "Ask for the purchasing office.",
           "Large order expected in spring.", "Check the credit limit before shipping.",
           "Closed on Mondays.", "Send samples of the new line.", "Moved to a new address.",
           "Likes to talk about golf."]


def customers(n, seed):
    rng = random.Random(seed)
    for i in range(n):
        city, state, zip3 = rng.choice(CITIES)
        limit = rng.choice([500, 1000, 2500, 5000, 10000])
        balance = round(rng.uniform(-250, limit), 2) if rng.random() < 0.9 else 0
        year = rng.randint(1978, 1999)
        since = "%d/%02d/%02d" % (rng.randint(1, 12), rng.randint(1, 28), year % 100)
        hour = rng.randint(8, 17)
        called = "%d:%02d%s" % (hour if hour <= 12 else hour - 12, rng.choice([0, 15, 30, 45]),
                                "am" if hour < 12 else "pm") if rng.random() < 0.8 else ""
        notes = ""
        if rng.random() < 0.7:
            paragraphs = [" ".join(rng.sample(PHRASES, rng.randint(1, 3)))
                          for _ in range(rng.randint(1, 2))]
            notes = "\n".join(paragraphs)
        yield [
            rng.choice(FIRST) + " " + rng.choice(LAST),
            rng.choice(FIRMS) if rng.random() < 0.8 else "",
            "%d %s %s" % (rng.randint(1, 9999), rng.choice(STREETS), rng.choice(KINDS)),
            city, state, zip3 + "%02d" % rng.randint(0, 99),
            "(%s) 555-%04d" % (rng.randint(200, 989), rng.randint(0, 9999)),
            "%.2f" % balance, str(limit), since, called, notes,
        ]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("-n", type=int, default=300)
    ap.add_argument("--seed", type=int, default=1990)
    a = ap.parse_args()
    w = csv.writer(sys.stdout, lineterminator="\n")
    w.writerow(["Name", "Company", "Street", "City", "State", "Zip", "Phone", "Balance",
                "Credit limit", "Since", "Last call", "Notes"])
    w.writerows(customers(a.n, a.seed))


if __name__ == "__main__":
    main()
