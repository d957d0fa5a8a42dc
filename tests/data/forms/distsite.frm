            ___   _   _   ___   ____   ____   _____  _      
           / _ \ | | | | / _ \ |  _ \ |  _ \ | ____|| |     
          | | | || | | || | | || |_/ /| |_/ /|  _|  | |     
          | |_| || |_| || |_| ||  _ \ |  _ \ | |___ | |___  
           \__\_\ \___/  \___/ |_| \_\|____/ |_____||_____| 
Apply form for: DistSite
ÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄş/ General Information /şÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄ
                                 Handle.:   Silent Kite
                  2 Letter Abbreviation.:    X
                              Real Name.:   John O'Brien
                          Other Aliases.:   
                                 E-Mail.:   Jo@Qrb.Org
                         Street Address.:   StraáE 5
                            City, State.:   MNchen, Bavaria
                                Country.:   Germany
                                Zipcode.:   80331
                           Phone Number.:   +49 89 1234567 Ext 99999 And More Di
                            Current Age.:   42
                              Birthdate.:   01/02/80
                      Current Ocupation.:   Xy
                        Current Machine.:   486Dx2 66
                          Past Machines.:   C64/Amiga
                         Current Affils.:   
                Who You Know In Quorbel?:   Nobody Yet
ÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄş/ DistSite Information /şÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄ
                             Board Name.:   The Dark Tower
                        Nup, Login Info.:   Guest/Guest
                      Bbs' Total Storage:   2Gb
                       Bbs Phone Number.:   +55 11 555-0101
                           Bbs Software.:   Renegade 05-11
                         Bbs' Modem Type:   Usr Courier 28.8
                         How Many Nodes.:   4
                           Online Hours.:   24H
                       How Many Callers.:   150
                      Bbs' Callers Type.:   Elite
                Bbs' Type Of Mail/Files.:   Ansi & Demos
                    Bbs' Current Affils.:   Qrb Whq
                       Bbs' Active Nets.:   Fidonet
            Fido Address (If Available).:   4:801/123.45
 Bbs' User Usage (Calls/Day:Users * 100):   15:20*100
    Any Additional Comments? Write'Em...:   Bye
ÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄ
<EOF>
