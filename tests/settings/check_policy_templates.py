#!/usr/bin/env python3
"""Checks the administrative templates against the program.

usage: check_policy_templates.py ADMX ADML VALUE-LIST-PROGRAM

The templates must be well-formed, in the policy-definition namespace, with
every reference resolved (strings, presentations, categories, supportedOn),
every policy under the program's policy key, and together describe exactly
the values the program reads, each with exactly the numbers it takes.
"""
import subprocess
import sys
import xml.etree.ElementTree as ET

NS = "http://schemas.microsoft.com/GroupPolicy/2006/07/PolicyDefinitions"
KEY = r"SOFTWARE\Policies\Trelvik\Vanix"
problems = []


def tag(name):
    return "{%s}%s" % (NS, name)


def ref(text, kind):
    """'$(string.X)' -> 'X'; a problem for anything else."""
    prefix = "$(%s." % kind
    if not text or not text.startswith(prefix) or not text.endswith(")"):
        problems.append("not a %s reference: %r" % (kind, text))
        return None
    return text[len(prefix):-1]


def parse(path, root_name):
    try:
        root = ET.parse(path).getroot()
    except ET.ParseError as error:
        sys.exit("FAILED: %s is not well-formed XML: %s" % (path, error))
    if root.tag != tag(root_name):
        problems.append("%s: root element %s, not %s in the policy-definition namespace" % (path, root.tag, root_name))
    for attribute in ("revision", "schemaVersion"):
        if not root.get(attribute):
            problems.append("%s: no %s" % (path, attribute))
    return root


admx = parse(sys.argv[1], "policyDefinitions")
adml = parse(sys.argv[2], "policyDefinitionResources")

strings = {s.get("id"): (s.text or "") for s in adml.iter(tag("string"))}
presentations = {p.get("id"): p for p in adml.iter(tag("presentation"))}
if adml.find(tag("displayName")) is None:
    problems.append("ADML: no displayName")

target = admx.find("%s/%s" % (tag("policyNamespaces"), tag("target")))
if target is None or not target.get("prefix") or not target.get("namespace"):
    problems.append("ADMX: no target namespace")

used_strings = set()


def string_ref(text):
    name = ref(text, "string")
    if name is not None:
        used_strings.add(name)
        if name not in strings:
            problems.append("string %r is not in the ADML" % name)
        elif not strings[name].strip():
            problems.append("string %r is empty" % name)


supported = set()
for definition in admx.iter(tag("definition")):
    supported.add(definition.get("name"))
    string_ref(definition.get("displayName"))
categories = set()
for category in admx.iter(tag("category")):
    categories.add(category.get("name"))
    string_ref(category.get("displayName"))
for category in admx.iter(tag("category")):
    for parent in category.iter(tag("parentCategory")):
        if parent.get("ref") not in categories:
            problems.append("category %s: unknown parent %s" % (category.get("name"), parent.get("ref")))

described = {}  # value name -> numbers
used_presentations = set()
for policy in admx.iter(tag("policy")):
    name = policy.get("name")
    if policy.get("key") != KEY:
        problems.append("policy %s: key %r, not %r" % (name, policy.get("key"), KEY))
    if policy.get("class") not in ("Machine", "User", "Both"):
        problems.append("policy %s: class %r" % (name, policy.get("class")))
    string_ref(policy.get("displayName"))
    string_ref(policy.get("explainText"))
    parent = policy.find(tag("parentCategory"))
    if parent is None or parent.get("ref") not in categories:
        problems.append("policy %s: no known parentCategory" % name)
    support = policy.find(tag("supportedOn"))
    if support is None or support.get("ref") not in supported:
        problems.append("policy %s: no known supportedOn" % name)

    def add(value_name, numbers):
        if value_name in described:
            problems.append("value %s described twice" % value_name)
        described[value_name] = sorted(numbers)

    if policy.get("valueName"):
        numbers = []
        for which in ("enabledValue", "disabledValue"):
            decimal = policy.find("%s/%s" % (tag(which), tag("decimal")))
            if decimal is None:
                problems.append("policy %s: no decimal %s" % (name, which))
            else:
                numbers.append(int(decimal.get("value")))
        add(policy.get("valueName"), numbers)
    elements = policy.find(tag("elements"))
    if elements is not None:
        presentation = ref(policy.get("presentation"), "presentation")
        used_presentations.add(presentation)
        shown = presentations.get(presentation)
        if shown is None:
            problems.append("policy %s: presentation %r is not in the ADML" % (name, presentation))
        for element in elements:
            if element.get("valueName") is None or element.get("id") is None:
                problems.append("policy %s: an element without id or valueName" % name)
                continue
            if element.get("key") not in (None, KEY):
                problems.append("policy %s: element under another key" % name)
            if shown is not None and element.get("id") not in [c.get("refId") for c in shown]:
                problems.append("policy %s: element %s is not presented" % (name, element.get("id")))
            numbers = []
            for item in element.iter(tag("item")):
                string_ref(item.get("displayName"))
                decimal = item.find("%s/%s" % (tag("value"), tag("decimal")))
                if decimal is None:
                    problems.append("policy %s: an item without a decimal value" % name)
                else:
                    numbers.append(int(decimal.get("value")))
            if element.tag != tag("enum"):
                problems.append("policy %s: element %s is not an enum" % (name, element.tag))
            add(element.get("valueName"), numbers)

for presentation, shown in presentations.items():
    if presentation not in used_presentations:
        problems.append("presentation %s is used by no policy" % presentation)
for name in strings:
    if name not in used_strings:
        problems.append("string %s is used nowhere" % name)

read = {}
for line in subprocess.run([sys.argv[3]], check=True, capture_output=True, text=True).stdout.splitlines():
    name, *numbers = line.split()
    read[name] = sorted(int(n) for n in numbers)

for name in sorted(set(read) | set(described)):
    if name not in described:
        problems.append("the program reads %s, which the templates do not describe" % name)
    elif name not in read:
        problems.append("the templates describe %s, which the program does not read" % name)
    elif read[name] != described[name]:
        problems.append("%s: the program takes %s, the templates offer %s" % (name, read[name], described[name]))

for problem in problems:
    print("FAILED:", problem)
if problems:
    sys.exit(1)
print("templates: %d values described, as the program reads them" % len(described))
