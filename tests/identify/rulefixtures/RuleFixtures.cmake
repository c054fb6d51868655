# Images of known products for the rule tests (vanix_pe_fixture, PeFixtures.cmake).
# The tests copy them under the file names and into the folders the rules key on.
set(us "040904E4")
set(tr "0x0409, 1252")
vanix_pe_fixture(rule_noresource64 BITS 64)
vanix_pe_fixture(rule_ooo_writer BITS 32 FILEVERSION "3,3,0,0" TRANSLATION "${tr}" TABLE
  "${us}|ProductName=OpenOffice.org Writer|CompanyName=OpenOffice.org|FileDescription=OpenOffice.org Writer")
vanix_pe_fixture(rule_firefox BITS 32 FILEVERSION "115,6,0,0" TRANSLATION "${tr}" TABLE
  "${us}|ProductName=Firefox|CompanyName=Mozilla Corporation|FileDescription=Firefox|ProductVersion=115.6.0")
vanix_pe_fixture(rule_node BITS 32 FILEVERSION "20,11,0,0" TRANSLATION "${tr}" TABLE
  "${us}|ProductName=Node.js|CompanyName=Node.js|FileDescription=Node.js JavaScript Runtime|ProductVersion=20.11.0")
vanix_pe_fixture(rule_asustek BITS 32 FILEVERSION "1,0,0,0" TRANSLATION "${tr}" TABLE
  "${us}|ProductName=Armoury Crate|CompanyName=ASUSTeK COMPUTER INC.")
vanix_pe_fixture(rule_asus_tek BITS 32 FILEVERSION "1,0,0,0" TRANSLATION "${tr}" TABLE
  "${us}|ProductName=Armoury Crate|CompanyName=ASUS Tek")
vanix_pe_fixture(rule_fooinc BITS 32 FILEVERSION "1,0,0,0" TRANSLATION "${tr}" TABLE
  "${us}|ProductName=Foo Tool|CompanyName=Foo, inc.")
vanix_pe_fixture(rule_wiztree BITS 32 FILEVERSION "4,1,0,0" TRANSLATION "${tr}" TABLE
  "${us}|ProductName=WizTree|CompanyName=|LegalCopyright=Copyright (c) 2023 Somebody Else")
vanix_pe_fixture(rule_plex_gmbh BITS 32 FILEVERSION "1,0,0,0" TRANSLATION "${tr}" TABLE
  "${us}|ProductName=Plex Media Server|CompanyName=Plex GmbH")
vanix_pe_fixture(rule_plex BITS 32 FILEVERSION "1,0,0,0" TRANSLATION "${tr}" TABLE
  "${us}|ProductName=Plex Media Server|CompanyName=Plex")
vanix_pe_fixture(rule_brave BITS 32 FILEVERSION "120,1,61,109" TRANSLATION "${tr}" TABLE
  "${us}|ProductName=Brave Browser|CompanyName=Brave Software, Inc.|FileVersion=120.1.61.109|ProductVersion=120.1.61.109")
vanix_pe_fixture(rule_jv16 BITS 32 FILEVERSION "2017,0,0,0" TRANSLATION "${tr}" TABLE
  "${us}|ProductName=jv16 PowerTools|CompanyName=Macecraft Software|FileVersion=2017.0.0.0|ProductVersion=2017.0.0.0")
vanix_pe_fixture(rule_chrome BITS 32 FILEVERSION "0,0,0,0" TRANSLATION "${tr}" TABLE
  "${us}|ProductName=Google Chrome|CompanyName=Google LLC")
vanix_pe_fixture(rule_farbar BITS 32 FILEVERSION "14,10,2023,0" TRANSLATION "${tr}" TABLE
  "${us}|ProductName=Farbar Recovery Scan Tool|CompanyName=Farbar")
vanix_pe_fixture(rule_winzip BITS 32 FILEVERSION "27,0,0,0" TRANSLATION "${tr}" TABLE
  "${us}|ProductName=WinZip|CompanyName=WinZip Computing|ProductVersion=27.0 (16466)")
vanix_pe_fixture(rule_grammarly BITS 32 FILEVERSION "1,0,0,0" TRANSLATION "${tr}" TABLE
  "${us}|ProductName=Grammarly|CompanyName=Grammarly|ProductVersion=0.9.1")
vanix_pe_fixture(rule_airdroid BITS 32 FILEVERSION "3,7,2,1" TRANSLATION "${tr}" TABLE
  "${us}|ProductName=AirDroid|CompanyName=Sand Studio")
vanix_pe_fixture(rule_airdroid_helper BITS 32 FILEVERSION "1,0,0,0" TRANSLATION "${tr}" TABLE
  "${us}|ProductName=AirDroid|CompanyName=Sand Studio")
